/*
 * Two modal windows are put together widget by widget and run with exec, so each call returns only
 * once its window is closed. The input box is laid out by hand in dialog units and hands its
 * choice back through a reference. The function list turns a text of codes into a select, runs it
 * on the connection and shows the rows in a grid without editing. Both dialogs live on the stack
 * and own their widgets, and both are sized before being centred, since centring uses the final
 * width and height.
 */
#include "ui/DialogosFuncoes.h"

#include "app/Dialogos.h"
#include "db/Conexao.h"
#include "ui/ModeloDataSet.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// n × a ÷ b rounded, as the platform's MulDiv.
int MulDiv(int n, int a, int b) { return int(std::lround(double(n) * a / b)); }

void CentraNaTela(QWidget* w)
{
  // Without a screen the window stays where it is. The available area may not start at 0,0, so its
  // origin is added: in an area 1920 wide starting at 0, a window 500 wide goes to x = 960 - 250 =
  // 710.
  if (const QScreen* tela = QGuiApplication::primaryScreen()) {
    const QRect r = tela->availableGeometry();
    w->move(r.x() + int(std::lround(r.width() / 2.0 - w->width() / 2.0)),
            r.y() + int(std::lround(r.height() / 2.0 - w->height() / 2.0)));
  }
}

} // namespace

bool InputComboBox(const QString& ACaption, const QString& APrompt, const QStringList& Lista, QString& Selecao)
{
  QDialog frm;
  frm.setObjectName(QStringLiteral("frmInputComboBox"));
  frm.setWindowTitle(ACaption);
  frm.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  // Dialog units from the form's font.
  const QFontMetrics fm(frm.font());
  const QString sLetras = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // Average letter width, from the 26 capitals and 26 small letters measured together.
  const int iMedia = fm.horizontalAdvance(sLetras) / 52;
  const int iAltura = fm.height();
  // A horizontal unit is a quarter of the average letter width and a vertical one an eighth of the
  // font height. With a width of 7 and a height of 16, x(164) is 287 pixels and y(14) is 28.
  auto x = [&](int n) { return MulDiv(n, iMedia, 4); };
  auto y = [&](int n) { return MulDiv(n, iAltura, 8); };

  auto* lbl = new QLabel(APrompt, &frm);
  lbl->setObjectName(QStringLiteral("Prompt"));
  lbl->setWordWrap(true);
  lbl->move(x(8), y(8));
  lbl->setFixedWidth(x(164));
  // heightForWidth answers a negative number when a widget's height does not depend on its width;
  // the size hint is used then.
  lbl->setFixedHeight(lbl->heightForWidth(x(164)) > 0 ? lbl->heightForWidth(x(164)) : lbl->sizeHint().height());

  auto* cb = new QComboBox(&frm);
  cb->setObjectName(QStringLiteral("Combo"));
  cb->setEditable(false);
  cb->addItems(Lista);
  // Filling an empty combo selects its first item, so the index is set even when Selecao is not in
  // the list: -1 then leaves nothing chosen, and OK would hand back an empty text.
  cb->setCurrentIndex(int(Lista.indexOf(Selecao)));
  // QRect::bottom() is the last row inside the rectangle, hence the + 1 before the gap of 5
  // pixels.
  cb->setGeometry(lbl->x(), lbl->geometry().bottom() + 1 + 5, x(164), cb->sizeHint().height());

  const int iTopo = cb->geometry().bottom() + 1 + 15;
  auto* ok = new QPushButton(QStringLiteral("OK"), &frm);
  ok->setObjectName(QStringLiteral("OK"));
  ok->setDefault(true);
  ok->setGeometry(x(38), iTopo, x(50), y(14));
  auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), &frm);
  cancelar->setObjectName(QStringLiteral("Cancelar"));
  cancelar->setGeometry(x(92), iTopo, x(50), y(14));
  QObject::connect(ok, &QPushButton::clicked, &frm, &QDialog::accept);
  QObject::connect(cancelar, &QPushButton::clicked, &frm, &QDialog::reject);
  // The width is the 164 units of the list plus a margin of 8 on either side.
  frm.setFixedSize(x(180), ok->geometry().bottom() + 1 + 13);
  CentraNaTela(&frm);
  if (frm.exec() != QDialog::Accepted)
    return false;
  Selecao = cb->currentText();
  return true;
}

void MostraGrigFuncoes(TdmConexao& Conexao, const QString& pfFuncoes, const QString& pfCaption)
{
  // The codes are rebuilt from whole numbers: nothing else of the text reaches the statement.
  QStringList lCodigos;
  // Blanks around a code are accepted and leading zeros vanish: "12, abc,,007" gives 12 and 7. A
  // number too large for 64 bits fails the conversion and is left out too.
  for (const QString& s : pfFuncoes.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool bOk = false;
    const qlonglong i = s.trimmed().toLongLong(&bOk);
    if (bOk)
      lCodigos << QString::number(i);
  }
  // With no code left the list becomes "in (NULL)", which is valid SQL and matches no row, so the
  // window opens with an empty grid.
  const QString sComando = QString::fromUtf8("select FUNCAO \"Função\", DES_FUNCAO \"Descrição\" from GER_FUNCAO  "
                                             "where FUNCAO in (") +
                           (lCodigos.isEmpty() ? QStringLiteral("NULL") : lCodigos.join(QLatin1Char(','))) +
                           QStringLiteral(") order by FUNCAO");
  TClientDataSet* cdsTemp = nullptr;
  if (!Conexao.RetornaDataset(cdsTemp, sComando)) {
    MensagemDlg(Conexao.GetMensagemErro(), mtError, mbOK);
    return;
  }
  // Takes ownership of the dataset. It is declared before the dialog so that it is destroyed after
  // it: the grid's model points to this dataset for as long as the dialog exists.
  std::unique_ptr<TClientDataSet> cds(cdsTemp);
  // The titles as written above (a driver may give accented aliases back as 8-bit text).
  if (cds->FieldCount() >= 2) {
    cds->Fields(0)->SetDisplayLabel(QString::fromUtf8("Função"));
    cds->Fields(1)->SetDisplayLabel(QString::fromUtf8("Descrição"));
  }

  QDialog frm;
  frm.setObjectName(QStringLiteral("frmGridFuncoes"));
  frm.setWindowTitle(pfCaption);
  auto* lay = new QVBoxLayout(&frm);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  lay->setSizeConstraint(QLayout::SetNoConstraint);
  auto* grd = new QTableView(&frm);
  grd->setMinimumHeight(0);
  grd->setObjectName(QStringLiteral("grdFuncoes"));
  // A view does not own its model, so the grid is given as parent to have it deleted with the
  // window.
  auto* modelo = new TModeloDataSet(grd);
  modelo->SetDataSet(cds.get());
  grd->setModel(modelo);
  grd->setSelectionBehavior(QAbstractItemView::SelectRows);
  grd->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The grid takes no focus, which leaves the keyboard with the OK button.
  grd->setFocusPolicy(Qt::NoFocus);
  grd->horizontalHeader()->setStretchLastSection(true);
  lay->addWidget(grd, 1);
  auto* pnl = new QWidget(&frm);
  pnl->setObjectName(QStringLiteral("pnlBotao"));
  pnl->setFixedHeight(41);
  auto* layPnl = new QHBoxLayout(pnl);
  auto* ok = new QPushButton(QStringLiteral("OK"), pnl);
  ok->setObjectName(QStringLiteral("btnOK"));
  ok->setDefault(true);
  layPnl->addStretch(1);
  layPnl->addWidget(ok);
  layPnl->addStretch(1);
  lay->addWidget(pnl);
  QObject::connect(ok, &QPushButton::clicked, &frm, &QDialog::accept);
  // Allows 25 pixels a row plus twice the button panel's height, up to 400: 3 rows give 75 + 82 =
  // 157, while 13 rows would give 407 and are cut to 400, the grid then scrolling.
  frm.resize(500, std::min(cds->RecordCount() * 25 + 2 * pnl->height(), 400));
  CentraNaTela(&frm);
  frm.exec();
}
