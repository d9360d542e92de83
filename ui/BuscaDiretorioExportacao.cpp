/*
 * Adapts the window built by TBuscaDirExp: the widgets and their connections come from the base
 * constructor, and only names, sizes and the browse request differ. The base calls btnExploraClick
 * virtually, so the version here answers the same button.
 */
#include "ui/BuscaDiretorioExportacao.h"

#include "app/Dialogos.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

TfrmBuscaDiretorioExportacao::TfrmBuscaDiretorioExportacao(QWidget* pPai) : TBuscaDirExp(pPai)
{
  setObjectName(QStringLiteral("frmBuscaDiretorioExportacao"));
  setWindowTitle(QString::fromUtf8("Seleciona Diretório de exportação "));
  resize(520, 115);
  // A second name for the base's group box, not a new widget; its object name changes, so a lookup
  // by "gpbArquivo" no longer finds it.
  GroupBox2 = gpbArquivo;
  GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
  pnlBotoesDir->setFixedHeight(41);
  for (QPushButton* b : {BitBtn1, BitBtn2})
    b->setFixedSize(85, 25);
}

void TfrmBuscaDiretorioExportacao::showEvent(QShowEvent* pEvento)
{
  // The texts stay as created: this window has no Spanish form.
  QDialog::showEvent(pEvento);
}

void TfrmBuscaDiretorioExportacao::btnExploraClick()
{
  TPedidoArquivo pedido;
  pedido.Modo = TPedidoArquivo::Salvar;
  pedido.sTitulo = QStringLiteral("Save");
  pedido.bConfirmaSobrescrever = true;
  pedido.sArquivo = edtArquivo->text();
  pedido.sFiltro = QStringLiteral("*.*");
  pedido.sExtensaoPadrao = QStringLiteral("*.*");
  QString sArquivo;
  if (ServicoDialogo().EscolheArquivo(pedido, sArquivo))
    edtArquivo->setText(sArquivo);
}
