/*
 * Builds a dialog around one rejected change and lets the user page through its fields. The
 * constructor copies texts and option states out of the data object, and later clicks on a check
 * box or action are written back into that same object. The grid is filled on showing and again
 * after each such click, each time from rows asked anew of the data object. The service runs the
 * form modally and reduces the outcome to true or false, so the choices travel back only through
 * the data object.
 */
#include "db/widgets/ReconcileErrorForm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

// Keeps a reference to Dados, not a copy, so the object must outlive the form.
TReconcileErrorForm::TReconcileErrorForm(TDadosReconciliacao& Dados, QWidget* pPai) : QDialog(pPai), dadosPv(Dados)
{
  setObjectName(QStringLiteral("ReconcileErrorForm"));
  setWindowTitle(Dados.Caption());
  setFont(QFont(QStringLiteral("Tahoma")));

  auto* IconImage = new QLabel(this);
  IconImage->setObjectName(QStringLiteral("IconImage"));
  IconImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
  auto* Label1 = new QLabel(QStringLiteral("Tipo de alteração:"), this);
  UpdateType = new QLabel(Dados.UpdateType(), this);
  UpdateType->setObjectName(QStringLiteral("UpdateType"));
  QFont fNegrito = UpdateType->font();
  fNegrito.setBold(true);
  UpdateType->setFont(fNegrito);
  auto* Label3 = new QLabel(QStringLiteral("Mensagem de erro:"), this);
  ErrorMsg = new QPlainTextEdit(Dados.ErrorMsg(), this);
  ErrorMsg->setObjectName(QStringLiteral("ErrorMsg"));
  ErrorMsg->setReadOnly(true);
  ErrorMsg->setBackgroundRole(QPalette::Button);
  ErrorMsg->setMaximumHeight(70);

  UpdateData = new QTableWidget(this);
  UpdateData->setObjectName(QStringLiteral("UpdateData"));
  UpdateData->setEditTriggers(QAbstractItemView::NoEditTriggers);
  UpdateData->verticalHeader()->hide();
  UpdateData->horizontalHeader()->hide();
  UpdateData->verticalHeader()->setDefaultSectionSize(QFontMetrics(UpdateData->font()).height() + 7);

  ConflictsOnly = new QCheckBox(QStringLiteral("Exibir apenas campos em conflito"), this);
  ConflictsOnly->setObjectName(QStringLiteral("ConflictsOnly"));
  ConflictsOnly->setEnabled(Dados.ConflictsOnlyHabilitado);
  // Set before the signals are connected, so the initial states trigger no write-back or refill.
  ConflictsOnly->setChecked(Dados.ConflictsOnly);
  ChangedOnly = new QCheckBox(QStringLiteral("Exibir apenas campos modificados"), this);
  ChangedOnly->setObjectName(QStringLiteral("ChangedOnly"));
  ChangedOnly->setEnabled(Dados.ChangedOnlyHabilitado);
  ChangedOnly->setChecked(Dados.ChangedOnly);

  ActionGroup = new QGroupBox(QStringLiteral(" Ação de Ajuste "), this);
  ActionGroup->setObjectName(QStringLiteral("ActionGroup"));
  auto* pAcoes = new QButtonGroup(ActionGroup);
  auto* pLayoutAcoes = new QVBoxLayout(ActionGroup);
  for (size_t i = 0; i < Dados.Acoes().size(); ++i) {
    auto* pBotao = new QRadioButton(Dados.Acoes()[i].sTexto, ActionGroup);
    // The index serves as button id too: iAcaoSelecionada 1 checks the second action, and a value
    // outside the list checks none.
    pBotao->setChecked(int(i) == Dados.iAcaoSelecionada);
    pAcoes->addButton(pBotao, int(i));
    pLayoutAcoes->addWidget(pBotao);
  }
  ActionGroup->setVisible(false);

  auto* pBotoes = new QDialogButtonBox(this);
  QPushButton* OKBtn = pBotoes->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  QPushButton* CancelBtn = pBotoes->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

  auto* pGrade = new QGridLayout(this);
  pGrade->addWidget(IconImage, 0, 0, 2, 1, Qt::AlignTop);
  pGrade->addWidget(Label1, 0, 1);
  pGrade->addWidget(UpdateType, 0, 2);
  pGrade->addWidget(Label3, 1, 1, 1, 2);
  pGrade->addWidget(ErrorMsg, 2, 1, 1, 2);
  pGrade->addWidget(UpdateData, 3, 0, 1, 3);
  pGrade->addWidget(ConflictsOnly, 4, 0, 1, 3);
  pGrade->addWidget(ChangedOnly, 5, 0, 1, 3);
  pGrade->addWidget(ActionGroup, 6, 0, 1, 3);
  pGrade->addWidget(pBotoes, 7, 0, 1, 3);

  connect(pBotoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(pBotoes, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The flag is stored first because the refill takes its rows from dadosPv.
  connect(ConflictsOnly, &QCheckBox::toggled, this, [this](bool b) {
    dadosPv.ConflictsOnly = b;
    DisplayFieldValues();
  });
  connect(ChangedOnly, &QCheckBox::toggled, this, [this](bool b) {
    dadosPv.ChangedOnly = b;
    DisplayFieldValues();
  });
  // idClicked comes once per click; toggled would also report the button being switched off.
  connect(pAcoes, &QButtonGroup::idClicked, this, [this](int i) {
    dadosPv.iAcaoSelecionada = i;
    DisplayFieldValues();
  });
  resize(520, 360);
}

void TReconcileErrorForm::showEvent(QShowEvent* e)
{
  QDialog::showEvent(e);
  // Qt already counts the widget as visible during its show event, so the guard in
  // DisplayFieldValues lets this first fill through.
  DisplayFieldValues();
}

void TReconcileErrorForm::DisplayFieldValues()
{
  if (!isVisible())
    return;
  const std::vector<QStringList> vLinhas = dadosPv.DisplayFieldValues();
  // Row 0 sets the column count, so there must be at least one row and none shorter than the
  // first.
  const int nColunas = int(vLinhas.front().size());
  UpdateData->clear();
  UpdateData->setColumnCount(nColunas);
  UpdateData->setRowCount(int(vLinhas.size()));
  for (size_t l = 0; l < vLinhas.size(); ++l)
    for (int c = 0; c < nColunas; ++c) {
      auto* pItem = new QTableWidgetItem(vLinhas[l][c]);
      // Row 0 holds the titles, bold because the table's own headers are hidden.
      if (l == 0) {
        QFont f = pItem->font();
        f.setBold(true);
        pItem->setFont(f);
      }
      // The table takes ownership of the item; the next clear() deletes it.
      UpdateData->setItem(int(l), c, pItem);
    }
  UpdateData->setColumnWidth(0, 119);
  if (nColunas > 1) {
    // Shares what column 0 leaves: a 500 pixel viewport with 3 columns gives (500 - 119) / 2 - 1 =
    // 189 each, 497 in total, so the columns fit. The test above avoids dividing by zero.
    const int iLargura = (UpdateData->viewport()->width() - UpdateData->columnWidth(0)) / (nColunas - 1) - 1;
    for (int c = 1; c < nColunas; ++c)
      UpdateData->setColumnWidth(c, iLargura);
  }
}

bool TServicoReconciliacaoQt::Mostra(TDadosReconciliacao& Dados)
{
  TReconcileErrorForm form(Dados);
  // Esc or closing the window counts as Cancelar, yet choices already written to Dados stay there.
  return form.exec() == QDialog::Accepted;
}
