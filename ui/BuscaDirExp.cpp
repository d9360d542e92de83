/*
 * Builds the file name window by hand, with no form file, and fills its path edit from the save
 * dialog. OK and Cancelar only end the dialog with accept or reject, so the name stays in
 * edtArquivo for whoever opened it. The two public options are read late, the language when the
 * window is shown and the CSV choice when the browse button is clicked, so they can be set after
 * construction.
 */
#include "ui/BuscaDirExp.h"

#include "app/Dialogos.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

TBuscaDirExp::TBuscaDirExp(QWidget* pPai) : QDialog(pPai)
{
  setObjectName(QStringLiteral("BuscaDirExp"));
  setWindowTitle(QString::fromUtf8("Seleciona Diretório de exportação "));
  resize(520, 108);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  Panel1 = new QWidget(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  auto* layPainel = new QVBoxLayout(Panel1);
  layPainel->setContentsMargins(8, 6, 8, 4);
  gpbArquivo = new QGroupBox(QString::fromUtf8("Diretório/Nome do Arquivo "), Panel1);
  gpbArquivo->setObjectName(QStringLiteral("gpbArquivo"));
  auto* layGrupo = new QHBoxLayout(gpbArquivo);
  edtArquivo = new QLineEdit(gpbArquivo);
  edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
  edtArquivo->setToolTip(QStringLiteral("Arquivo texto"));
  edtArquivo->setMinimumWidth(429);
  btnExplora = new QToolButton(gpbArquivo);
  btnExplora->setObjectName(QStringLiteral("btnExplora"));
  btnExplora->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
  btnExplora->setFixedSize(25, 25);
  layGrupo->addWidget(edtArquivo);
  layGrupo->addWidget(btnExplora);
  layPainel->addWidget(gpbArquivo);
  pnlBotoesDir = new QWidget(Panel1);
  pnlBotoesDir->setObjectName(QStringLiteral("pnlBotoesDir"));
  pnlBotoesDir->setFixedHeight(35);
  auto* layBotoes = new QHBoxLayout(pnlBotoesDir);
  layBotoes->setContentsMargins(0, 0, 0, 0);
  BitBtn1 = new QPushButton(QStringLiteral("OK"), pnlBotoesDir);
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(QStringLiteral("Cancelar"), pnlBotoesDir);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  layBotoes->addStretch(1);
  layBotoes->addWidget(BitBtn1);
  layBotoes->addWidget(BitBtn2);
  layPainel->addWidget(pnlBotoesDir);
  lay->addWidget(Panel1);
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  // The lambda calls the virtual btnExploraClick, so a derived window changes the browse step by
  // overriding it, without connecting again.
  connect(btnExplora, &QToolButton::clicked, this, [this] { btnExploraClick(); });
}

// Rewrites both titles at each show, because iPbIdioma still has its default while the constructor
// runs. Values other than 2 give Portuguese.
void TBuscaDirExp::showEvent(QShowEvent* pEvento)
{
  QDialog::showEvent(pEvento);
  if (iPbIdioma == 2) {
    gpbArquivo->setTitle(QStringLiteral("Directorio/Nombre del Archivo "));
    setWindowTitle(QString::fromUtf8("Seleccionar el Directorio de exportación"));
  } else {
    gpbArquivo->setTitle(QString::fromUtf8("Diretório/Nome do Arquivo "));
    setWindowTitle(QString::fromUtf8("Seleciona Diretório de exportação"));
  }
}

void TBuscaDirExp::btnExploraClick()
{
  TPedidoArquivo pedido;
  pedido.Modo = TPedidoArquivo::Salvar;
  pedido.sTitulo = QStringLiteral("Save");
  pedido.bConfirmaSobrescrever = true;
  // The dialog starts from the name already typed.
  pedido.sArquivo = edtArquivo->text();
  if (bPbForcarCSV) {
    // CSV comes first in the filter but "*.*" stays available, so the result need not end in csv.
    pedido.sFiltro = QStringLiteral("*.csv|*.csv|*.*|*.*");
    pedido.sExtensaoPadrao = QStringLiteral("csv");
  } else {
    pedido.sFiltro = QStringLiteral("*.*|*.*");
  }
  // When the dialog is cancelled the edit keeps its text.
  QString sArquivo;
  if (ServicoDialogo().EscolheArquivo(pedido, sArquivo))
    edtArquivo->setText(sArquivo);
}
