// Grid text export and file services of the general module (the files folder of a dealership,
// BuscaDirArquivo, is in Geral.cpp).
#include "modules/geral/Geral.h"
#include "modules/geral/GeralPersistencia.h"

#include "app/Aplicacao.h"
#include "app/LeituraArquivo.h"
#include "db/Conexao.h"
#include "ui/ArquivoTextoAnsi.h"
#include "ui/BuscaDiretorioExportacao.h"
#include "ui/ImageResize.h"
#include "ui/ModeloDataSet.h"

#include <QApplication>
#include <QBuffer>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QUrl>

using namespace GeralPersistencia;

namespace {

// A cell of the export: a value holding the separator, a quote or a line break goes between
// double quotes (its quotes doubled), so the columns that follow stay in place.
QString Celula(const QString& s)
{
  // Plain values stay unquoted: a;b is written as "a;b" inside quotes, while ab stays as it is. A
  // lone CR or LF is enough to quote, since either could be read as the end of the row.
  if (!s.contains(QLatin1Char(';')) && !s.contains(QLatin1Char('"')) && !s.contains(QLatin1Char('\n')) &&
      !s.contains(QLatin1Char('\r')))
    return s;
  return QLatin1Char('"') + QString(s).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

// An empty extension makes the full overload use ".txt".
void TGeralPersistenciaUsuario::GeraTexto(QTableView* grdAux, const QString& PArquivo)
{
  GeraTexto(grdAux, PArquivo, pPvAplicacao->DirArquivosExportacao(), QString());
}

// The extension comes first here and is given without its dot; the full overload adds it.
void TGeralPersistenciaUsuario::GeraTexto(const QString& PExtensao, QTableView* grdAux, const QString& PArquivo)
{
  GeraTexto(grdAux, PArquivo, pPvAplicacao->DirArquivosExportacao(), PExtensao);
}

// Settles the file name, opens the file, then writes a header line and one line per record of the
// grid's dataset. Each failure is shown to the user and ends the export without the final success
// message.
void TGeralPersistenciaUsuario::GeraTexto(QTableView* grdAux, const QString& PArquivo, const QString& PDiretorio,
                                          const QString& pExtensao)
{
  QString sPasta = PDiretorio;
  // The general files folder is not used for exports: a caller that passes it is sent to the
  // export folder instead.
  if (sPasta == pPvAplicacao->DirArquivos())
    sPasta = pPvAplicacao->DirArquivosExportacao();
  QString sArquivo;
  if (!sPasta.isEmpty()) {
    // Folder and name are joined as they are, so the folder must already end with its separator.
    sArquivo = sPasta + PArquivo + (pExtensao.isEmpty() ? QStringLiteral(".txt") : QLatin1Char('.') + pExtensao);
  } else {
    // Asked only when no folder is configured. The text typed is taken as the whole path: neither
    // folder nor extension is added to it.
    TfrmBuscaDiretorioExportacao dlg;
    if (dlg.exec() == QDialog::Accepted)
      sArquivo = dlg.edtArquivo->text();
    if (sArquivo.isEmpty()) {
      // Override cursors are stacked, so one restore may not be enough. The stack is emptied so
      // that the warning does not appear under a wait cursor set by the caller.
      while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
      MensagemDlg(QString::fromUtf8("Campo requerido não informado. [%1]")
                      .arg(QString::fromUtf8("Diretorio/Nome do arquivo de exportação")),
                  mtWarning, mbOK);
      return;
    }
  }
  TArquivoTextoAnsi arq(sArquivo);
  if (!arq.Abre()) {
    MensagemDlg(QString::fromUtf8("O diretório para geração do arquivo, definido em Configuração > Cadastro > "
                                  "Empresas e Revendas > Aba Arquivos, não existe nesta máquina. Por favor, altere-o "
                                  "ou configure o diretório conforme parametrizado."),
                mtWarning, mbOK);
    return;
  }
  // The visible columns, in the order on screen.
  auto* modelo = qobject_cast<TModeloDataSet*>(grdAux->model());
  QHeaderView* h = grdAux->horizontalHeader();
  std::vector<int> lColunas;
  // p is a position on screen and c the model's column: if column 2 was dragged to the front,
  // position 0 gives 2. Hidden columns are tested by model column, so the conversion must come
  // first.
  for (int p = 0; modelo && p < modelo->columnCount(); ++p) {
    const int c = h->logicalIndex(p);
    if (!grdAux->isColumnHidden(c))
      lColunas.push_back(c);
  }
  // Every line must reach the file: a write that fails (a full disk, a lost share) ends the export,
  // and the file before stays as it was.
  try {
    QString sLinha;
    for (int c : lColunas)
      sLinha += Celula(modelo->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + QLatin1Char(';');
    arq.WriteLn(sLinha);
    TClientDataSet* cds = modelo ? modelo->DataSet() : nullptr;
    if (cds && cds->Active()) {
      // Fields are looked up once, before the records are walked. A column without a field keeps a
      // null entry, which writes an empty cell, so the later columns stay under their headers.
      std::vector<TField*> lCampos;
      for (int c : lColunas)
        lCampos.push_back(cds->FindField(modelo->Colunas()[size_t(c)].sCampo));
      // Walks the grid's own dataset, so its current record moves and is left at the end.
      for (cds->First(); !cds->Eof(); cds->Next()) {
        sLinha.clear();
        for (TField* campo : lCampos)
          sLinha += (campo ? Celula(campo->AsString()) : QString()) + QLatin1Char(';');
        arq.WriteLn(sLinha);
        // Lets the windows repaint during a long export.
        QApplication::processEvents();
      }
    }
    // Closing is inside the try so that a failure at this point is reported too, instead of being
    // followed by the success message.
    arq.Fecha();
  } catch (const std::runtime_error& e) {
    MensagemDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    return;
  }
  MensagemDlg(QStringLiteral("Arquivo Texto [%1] gerado.").arg(sArquivo), mtInformation, mbOK);
}

QString TGeralPersistenciaUsuario::ObterDirFotoVei(int pEmpresa)
{
  const TPacoteDados p =
      Consulta(*pPvConexao, QStringLiteral("select DIR_FOTO_VEI from GER_EMPRESA where EMPRESA = :P1"), {pEmpresa});
  return p.Linhas() > 0 ? p.vValores[0].toString() : QString();
}

// AbreNoShell, when set, replaces the desktop call entirely. Otherwise fromUserInput turns a plain
// path or a typed web address into a URL the desktop can open.
void TGeralPersistenciaUsuario::ExecutaShell(const QString& pfComando)
{
  if (AbreNoShell)
    AbreNoShell(pfComando);
  else
    QDesktopServices::openUrl(QUrl::fromUserInput(pfComando));
}

// Reads the picture, resizes it in memory and puts the JPEG in the field. The record is not posted
// here: saving or cancelling it stays with the caller. Without a current record it does nothing.
void TGeralPersistenciaUsuario::ReduzImagemJPG(const QString& CaminhoArquivo, int altura, int largura,
                                               TClientDataSet* cds, const QString& NomeCampo)
{
  if (!cds || !cds->Active() || cds->IsEmpty())
    return;
  if (!QFileInfo::exists(CaminhoArquivo)) {
    MensagemDlg(QString::fromUtf8("Arquivo não encontrado."), mtCustom, mbOK);
    return;
  }
  QByteArray dados;
  // Read in full before the dataset is touched, so a missing, unreadable or oversized file leaves
  // the record out of edit mode.
  if (QString sMotivo; !LeArquivo(CaminhoArquivo, LimiteImagem, dados, sMotivo)) {
    MensagemDlg(QStringLiteral("Não foi possível ler o arquivo [%1]: %2.").arg(CaminhoArquivo, sMotivo), mtError, mbOK);
    return;
  }
  // Only a browsing dataset is switched to editing; one already inserting or editing goes on with
  // its pending values.
  if (cds->State() == dsBrowse)
    cds->Edit();
  QBuffer origem(&dados);
  origem.open(QIODevice::ReadOnly);
  QBuffer destino;
  destino.open(QIODevice::WriteOnly);
  // The order is width then height, the reverse of this method's own parameters.
  ResizeImageToJpeg(origem, destino, largura, altura, clBlack, ikJpeg);
  cds->FieldByName(NomeCampo)->SetAsBytes(destino.data());
}
