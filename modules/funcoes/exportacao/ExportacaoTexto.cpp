// The ";"-separated text exports of report datasets and the choice of their fields: the user
// ticks the fields in the record-search dialog, the lists are kept between exports, and every
// ";" of a value is removed so each value stays one field of the file.
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "db/DataSource.h"
#include "modules/geral/Geral.h"
#include "ui/ArquivoTextoAnsi.h"
#include "ui/BuscaDiretorioExportacao.h"
#include "ui/BuscaUmRegistro.h"
#include "ui/SelecaoCamposArquivo.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>

namespace {

void CursorPadrao()
{
  while (QApplication::overrideCursor())
    QApplication::restoreOverrideCursor();
}

void Aviso(const QString& sMensagem, TMsgDlgType eTipo)
{
  CursorPadrao();
  MensagemDlg(sMensagem, eTipo, mbOK);
}

// The chosen fields of a dataset, in its field order.
std::vector<TField*> Escolhidos(TClientDataSet* cds, const QString& sLista)
{
  std::vector<TField*> v;
  if (!cds)
    return v;
  for (int i = 0; i < cds->FieldCount(); ++i)
    if (TdmGeral::EncontrouCampo(sLista, cds->Fields(i)->FieldName()))
      v.push_back(cds->Fields(i));
  return v;
}

// The values of the chosen fields of the current row, each without ";" and followed by ";".
QString Linha(const std::vector<TField*>& lCampos)
{
  QString s;
  for (const TField* f : lCampos)
    s += f->AsString().remove(u';') + u';';
  return s;
}

} // namespace

// ---------------------------------------------------------------- field choice

void TFuncoesGeraisExportacao::CriaDatasetCamposArquivo()
{
  TClientDataSet* cds = Cds(QStringLiteral("cdsCamposArquivo"));
  cds->Close();
  cds->FieldDefs().clear();
  cds->FieldDefs().push_back(TFieldDef{QStringLiteral("ORDEM"), ftInteger, 0});
  cds->FieldDefs().push_back(TFieldDef{QStringLiteral("CAMPO"), ftString, 40});
  cds->CreateDataSet();
}

void TFuncoesGeraisExportacao::SelecionaCamposArquivo(TClientDataSet* dtsTabela, bool TabelaMaster,
                                                      const QString& NomeTabela)
{
  TClientDataSet* cds = DtsCamposArquivo->DataSet();
  if (!cds->Active())
    CriaDatasetCamposArquivo();
  const QString sAtual = TabelaMaster ? CamposTabelaMaster : CamposTabelaDetalhe;
  (TabelaMaster ? CamposTabelaMaster : CamposTabelaDetalhe) = ::SelecionaCamposArquivo(
      dtsTabela, cds, NomeTabela, [&sAtual](const QString& sCampo) { return TdmGeral::EncontrouCampo(sAtual, sCampo); },
      ExibeSelecaoCampos);
}

// ---------------------------------------------------------------- file names

namespace {

// Export-folder rule: the file processing date without "/" + user + ".txt" inside the export
// folder (a folder written without its closing separator still holds the file).
QString NomePelaPasta(const TAplicacao& apl)
{
  QString sPasta = apl.DirArquivosExportacao();
  if (!sPasta.endsWith(u'/') && !sPasta.endsWith(u'\\'))
    sPasta += u'/';
  return sPasta + apl.DataProcessamento().toString(QStringLiteral("dd/MM/yyyy")).remove(u'/') +
         QString::number(apl.Usuario()) + QStringLiteral(".txt");
}

// A name the export may write: a plain file name; otherwise the user is told and nothing is
// written.
bool NomeAceito(const QString& sArquivo)
{
  if (NomeArquivoValido(sArquivo) && !QFileInfo(sArquivo).isDir())
    return true;
  Aviso(QStringLiteral("Arquivo inválido!") + QStringLiteral(" [%1]").arg(sArquivo), mtWarning);
  return false;
}

} // namespace

static QString NomePeloDialogo(const std::function<int(TfrmBuscaDiretorioExportacao&)>& fExibe)
{
  TfrmBuscaDiretorioExportacao dlg;
  const int iResultado = fExibe ? fExibe(dlg) : dlg.exec();
  const QString sNome = iResultado == QDialog::Accepted ? dlg.edtArquivo->text() : QString();
  if (sNome.trimmed().isEmpty()) {
    Aviso(QStringLiteral("Campo requerido não informado. [%1]")
              .arg(QStringLiteral("Diretorio/Nome do arquivo de exportação")),
          mtWarning);
    return QString();
  }
  return NomeAceito(sNome) ? sNome : QString();
}

// ---------------------------------------------------------------- exports

void TFuncoesGeraisExportacao::GeraTextoRelatorios(TClientDataSet* dtsTabelaMaster, bool TabelaDetalhe,
                                                   TClientDataSet* dtsTabelaDetalhe,
                                                   const TFuncaoCarregaTabelaDetalhe& FuncaoCarregaTabelaDetalhe)
{
  const QString sArquivo = pPvAplicacao->DirArquivosExportacao().isEmpty() ? NomePeloDialogo(ExibeArquivoExportacao)
                                                                           : NomePelaPasta(*pPvAplicacao);
  if (sArquivo.isEmpty() || !NomeAceito(sArquivo))
    return;
  const std::vector<TField*> lMaster = Escolhidos(dtsTabelaMaster, CamposTabelaMaster);
  {
    TArquivoTextoAnsi arq(sArquivo);
    arq.AbreOuFalha();
    QString sLinha;
    for (const TField* f : lMaster)
      sLinha += f->FieldName() + u';';
    arq.WriteLn(sLinha);
    std::vector<TField*> lDetalhe;
    dtsTabelaMaster->First();
    if (TabelaDetalhe) {
      vGetFuncaoCarregaTabelaDetalhe = FuncaoCarregaTabelaDetalhe;
      vGetFuncaoCarregaTabelaDetalhe();
      lDetalhe = Escolhidos(dtsTabelaDetalhe, CamposTabelaDetalhe);
      sLinha.clear();
      for (const TField* f : lDetalhe)
        sLinha += u';' + f->FieldName();
      arq.WriteLn(sLinha);
    }
    for (dtsTabelaMaster->First(); !dtsTabelaMaster->Eof(); dtsTabelaMaster->Next()) {
      arq.WriteLn(Linha(lMaster));
      if (!TabelaDetalhe)
        continue;
      vGetFuncaoCarregaTabelaDetalhe();
      for (; !dtsTabelaDetalhe->Eof(); dtsTabelaDetalhe->Next())
        arq.WriteLn(Linha(lDetalhe));
    }
    arq.Fecha();
  }
  Aviso(QStringLiteral("Arquivo Texto [%1] gerado.").arg(sArquivo), mtInformation);
}

namespace {

// The master-only lines: the header, then one line per row.
void EscreveMaster(TArquivoTextoAnsi& arq, TClientDataSet* dtsTabelaMaster, const QString& sLista)
{
  const std::vector<TField*> lMaster = Escolhidos(dtsTabelaMaster, sLista);
  QString sCabecalho;
  for (const TField* f : lMaster)
    sCabecalho += f->FieldName() + u';';
  arq.WriteLn(sCabecalho);
  for (dtsTabelaMaster->First(); !dtsTabelaMaster->Eof(); dtsTabelaMaster->Next())
    arq.WriteLn(Linha(lMaster));
}

} // namespace

void TFuncoesGeraisExportacao::GeraTextoRelatorios(TClientDataSet* dtsTabelaMaster, bool /*TabelaDetalhe*/)
{
  QString sArquivo = CaminhoeNomeArquivo;
  if (sArquivo.trimmed().isEmpty())
    sArquivo = pPvAplicacao->DirArquivosExportacao().isEmpty() ? NomePeloDialogo(ExibeArquivoExportacao)
                                                               : NomePelaPasta(*pPvAplicacao);
  if (sArquivo.isEmpty() || !NomeAceito(sArquivo))
    return;
  {
    TArquivoTextoAnsi arq(sArquivo);
    // A file held by another program is still written, and its first write fails.
    if (!arq.Abre() && !QFileInfo::exists(sArquivo)) {
      Aviso(QStringLiteral(
                "[Erro 2633] Erro na verificação de Permissão de Leitura e Escrita. O usuário logado não "
                "tem permissão para efetuar gravações em : [%1]. \r\n Verifique a permissão e tente novamente.")
                .arg(sArquivo),
            mtError);
      throw EOperacaoCancelada();
    }
    EscreveMaster(arq, dtsTabelaMaster, CamposTabelaMaster);
    arq.Fecha();
  }
  Aviso(QStringLiteral("Arquivo Texto [%1] gerado.").arg(sArquivo), mtInformation);
}

void TFuncoesGeraisExportacao::GeraTextoRelatorios(TClientDataSet* dtsTabelaMaster, bool /*TabelaDetalhe*/,
                                                   bool PedeNomeArquivo)
{
  const QString sArquivo = pPvAplicacao->DirArquivosExportacao().isEmpty() || PedeNomeArquivo
                               ? NomePeloDialogo(ExibeArquivoExportacao)
                               : NomePelaPasta(*pPvAplicacao);
  if (sArquivo.isEmpty() || !NomeAceito(sArquivo))
    return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  try {
    TArquivoTextoAnsi arq(sArquivo);
    arq.AbreOuFalha();
    EscreveMaster(arq, dtsTabelaMaster, CamposTabelaMaster);
    arq.Fecha();
  } catch (...) {
    CursorPadrao();
    throw;
  }
  Aviso(QStringLiteral("Arquivo Texto [%1] gerado.").arg(sArquivo), mtInformation);
}
