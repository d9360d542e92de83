// Display formats of the report datasets and the ";"-separated text export of report datasets,
// with the fields the user chose and the file name remembered between exports.
#include "modules/relatorios/RelatoriosOrvane.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "ui/ArquivoTextoAnsi.h"
#include "ui/BuscaDiretorioExportacao.h"
#include "ui/BuscaUmRegistro.h"
#include "ui/SelecaoCamposArquivo.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

namespace {

// One display format for a group of fields of one dataset, found by the dataset's name in
// FormataCampos.
struct TDefFormato
{
  const char* sDataSet;
  const char* sCampos; // ";"-separated
  const char* sFormato;
};

constexpr const char* sMoeda = "###,###,##0.00";
constexpr const char* sPercentual = "##0.00";
constexpr const char* sQuantidade = "##,##0.00";

// A dataset takes one row per format and may have several rows. If a field were listed twice for
// the same dataset, the later row would win. A dataset that has no row here, such as cdsRelGer9,
// is left unformatted by FormataCampos.
constexpr TDefFormato Formatos[] = {
    {"cdsRelGer1", "VLR_REALIZADO;VLR_FECHADO;VLR_PENDENTE;VLR_FATURAMENTO;VLR_ABERTO", sMoeda},
    {"cdsRelGer1", "PER_DESCONTO_REALIZADO;PER_DESCONTO_FECHADO;PER_EFICIENCIA", sPercentual},
    {"cdsRelGer2", "QTD_SOLICITADA;QTD_NF_ENTRADA;QTD_NF_SAIDA", sQuantidade},
    {"cdsRelGer2", "VLR_NF_ENTRADA;VLR_NF_SAIDA", sMoeda},
    {"cdsRelGer3", "QTD_NF;QTD_PEDIDO;TOT_PEDIDO", sQuantidade},
    {"cdsRelGer3", "VLR_NF;VLR_PEDIDO", sMoeda},
    {"cdsRelGer4", "VALOR_1;VALOR_2;VALOR_3;VALOR_TOT;VALOR_FAT;VALOR_ATUAL", sMoeda},
    {"cdsRelGer4", "PERCENTUAL_1;PERCENTUAL_2;PERCENTUAL_3;PERCENTUAL_TOT;PERCENTUAL_FAT", sPercentual},
    {"cdsRelGer5", "QTD_TOTAL", sQuantidade},
    {"cdsRelGer5", "VLR_TOTAL;VLR_ITENS_1;VLR_ITENS_2;VLR_ITENS_3", sMoeda},
    {"cdsRelGer5",
     "PER_NRO_ITENS_1;PER_QTD_ITENS_1;PER_VLR_ITENS_1;PER_NRO_ITENS_2;PER_QTD_ITENS_2;PER_VLR_ITENS_2;"
     "PER_NRO_ITENS_3;PER_QTD_ITENS_3;PER_VLR_ITENS_3",
     sPercentual},
    {"cdsRelGer5", "QTD_ITENS_1;QTD_ITENS_2;QTD_ITENS_3", "##,###0.00"},
    {"cdsRelGer6",
     "QTD_ITENS_ESTOQUE;VLR_ITENS_ESTOQUE;QTD_ITENS_COMPRA;VLR_ITENS_COMPRA;QTD_ITENS_VENDA;VLR_ITENS_VENDA;"
     "VLR_BRUTO_VENDA;VLR_SEM_ICMS;VLR_LIQUIDO_VENDA;VLR_PIS_COFINS",
     sMoeda},
    {"cdsRelGer6", "PER_MARGEM_CONTRIBUICAO", sPercentual},
    {"cdsRelGer6", "GIRO_MES;GIRO_ANO;PERMANENCIA_MES;PERMANENCIA_ANO", sQuantidade},
    {"cdsRelGer7", "QTD_NF_PECAS;QTD_NF_SERVICOS;QTD_NF_VEICULOS;QTD_TOT_NOTA", "#,###,##0"},
    {"cdsRelGer7",
     "VLR_NF_PECAS;VLR_MED_PECAS;VLR_NF_SERVICOS;VLR_MED_SERVICOS;VLR_NF_VEICULOS;VLR_MED_VEICULOS;VAL_TOT_NOTA;"
     "VAL_MED_NOTA",
     sMoeda},
    {"cdsRelGer8", "TOT_QTD_ITEM;TOT_QTD_ESTOQUE", "#,###,##0"},
    {"cdsRelGer8", "TOT_CUSTO_MEDIO", "###,###,##0"},
    {"cdsRelGer8",
     "P1_QTD_ITEM;P1_QTD_ESTOQUE;P2_QTD_ITEM;P2_QTD_ESTOQUE;P3_QTD_ITEM;P3_QTD_ESTOQUE;P4_QTD_ITEM;P4_QTD_ESTOQUE",
     "####,##0"},
    {"cdsRelGer8", "P1_CUSTO_MEDIO;P2_CUSTO_MEDIO;P3_CUSTO_MEDIO;P4_CUSTO_MEDIO", "######,##0"},
    {"cdsRelGer8", "P1_PERC_TOTAL;P2_PERC_TOTAL;P3_PERC_TOTAL;P4_PERC_TOTAL", sPercentual},
    {"cdsRelGer10", "MES01;MES02;MES03;MES04;MES05;MES06;MES07;MES08;MES09;MES10;MES11;MES12;MEDIA;REALIZADO;REALIZAR",
     sMoeda},
};

// One exported value: a value holding the separator, a double quote or a line break goes out
// between double quotes (its quotes doubled), so the file reads back field by field.
QString Campo(const QString& sValor)
{
  if (!sValor.contains(u';') && !sValor.contains(u'"') && !sValor.contains(u'\r') && !sValor.contains(u'\n'))
    return sValor;
  // The inner quotes are doubled before the outer pair is added; in the reverse order the outer
  // ones would be doubled too. The value 5" pipe; steel goes out as "5"" pipe; steel".
  QString s = sValor;
  s.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + s + u'"';
}

// The chosen fields of a dataset, in its field order.
std::vector<TField*> Escolhidos(TClientDataSet* cds, const QString& sLista)
{
  // The order comes from the dataset, not from the list. The pointers belong to the dataset and
  // hold only while its fields are not rebuilt. A null dataset or an empty list gives no fields.
  std::vector<TField*> v;
  if (!cds)
    return v;
  for (int i = 0; i < cds->FieldCount(); ++i)
    if (TdmRelatoriosOrvane::EncontrouCampo(sLista, cds->Fields(i)->FieldName()))
      v.push_back(cds->Fields(i));
  return v;
}

// Override cursors stack, so they are popped until none is left; otherwise a wait cursor set by
// the caller would stay over the message box. They are not put back afterwards.
void Aviso(const QString& sMensagem, TMsgDlgType eTipo)
{
  while (QApplication::overrideCursor())
    QApplication::restoreOverrideCursor();
  MensagemDlg(sMensagem, eTipo, mbOK);
}

} // namespace

void TdmRelatoriosOrvane::FormataCampos(TClientDataSet* DataSet)
{
  // This dataset is formatted by name prefix instead of by the table, so a new VAL_ column gets
  // the money format without an entry in Formatos.
  if (DataSet->Name() == u"cdsConVeiculo") {
    for (int i = 0; i < DataSet->FieldCount(); ++i)
      if (DataSet->Fields(i)->FieldName().startsWith(QLatin1String("VAL_")))
        DataSet->Fields(i)->SetDisplayFormat(QString::fromLatin1(sMoeda));
    return;
  }
  // Fields named in the table but absent from the dataset are skipped, so one row can serve a
  // dataset whose columns vary.
  for (const TDefFormato& def : Formatos)
    if (DataSet->Name() == QLatin1String(def.sDataSet))
      for (const QString& sCampo : QString::fromLatin1(def.sCampos).split(u';'))
        if (TField* f = DataSet->FindField(sCampo))
          f->SetDisplayFormat(QString::fromLatin1(def.sFormato));
}

// ---------------------------------------------------------------- field choice

void TdmRelatoriosOrvane::CriaDatasetCamposArquivo()
{
  TClientDataSet* cds = Cds(QStringLiteral("cdsCamposArquivo"));
  // Closed and cleared first, because a second call would otherwise add the two fields again. Rows
  // held before are lost.
  cds->Close();
  cds->FieldDefs().clear();
  cds->FieldDefs().push_back(TFieldDef{QStringLiteral("ORDEM"), ftInteger, 0});
  cds->FieldDefs().push_back(TFieldDef{QStringLiteral("CAMPO"), ftString, 40});
  cds->CreateDataSet();
}

// Looks for a whole name, case-sensitively, in a list written as 'A','B'. The names must be quoted
// with nothing between the comma and the next quote, since the character after a comma is skipped
// unread: in an unquoted A,B the B would be lost.
bool TdmRelatoriosOrvane::EncontrouCampo(const QString& lista, const QString& Campo)
{
  QString sNome;
  for (int i = 0; i < lista.size(); ++i) {
    const QChar c = lista.at(i);
    const bool bUltimo = i == lista.size() - 1;
    if (c != u'\'' && c != u',')
      sNome += c;
    // A name is complete at a comma or at the end of the list, as the last one has no comma after
    // it. In 'A','B' the comma at index 3 compares A, and the closing quote at index 6 compares B.
    if (c == u',' || bUltimo) {
      if (sNome == Campo)
        return true;
      sNome.clear();
      if (c == u',')
        ++i; // the opening quote of the next name
    }
  }
  return false;
}

QString TdmRelatoriosOrvane::RemoveCRLF(const QString& pLinha)
{
  QString s = pLinha;
  // Carriage returns go first, so a CR LF pair becomes one space and not two.
  s.remove(u'\r');
  s.replace(u'\n', u' ');
  return s;
}

void TdmRelatoriosOrvane::SelecionaCamposArquivo(TClientDataSet* dtsTabela, bool TabelaMaster,
                                                 const QString& NomeTabela)
{
  TClientDataSet* cds = Cds(QStringLiteral("cdsCamposArquivo"));
  if (!cds->Active())
    CriaDatasetCamposArquivo();
  // A copy, because the selection below assigns to the very string it was taken from while the
  // callback still needs the old choice to mark fields as chosen. The leading :: calls the free
  // function of the same name, not this method again.
  const QString sAtual = TabelaMaster ? CamposTabelaMaster : CamposTabelaDetalhe;
  (TabelaMaster ? CamposTabelaMaster : CamposTabelaDetalhe) = ::SelecionaCamposArquivo(
      dtsTabela, cds, NomeTabela, [&sAtual](const QString& sCampo) { return EncontrouCampo(sAtual, sCampo); },
      ExibeSelecaoCampos);
}

// ---------------------------------------------------------------- the export file

QString TdmRelatoriosOrvane::NomePelaPasta(bool& bPastaInvalida)
{
  // An empty result has two meanings, and the flag tells them apart: with no folder configured the
  // caller goes on to the dialog, while a configured folder that does not exist ends the export
  // after the warning.
  bPastaInvalida = false;
  const QString sPasta = pPvAplicacao->DirArquivosExportacao();
  if (sPasta.isEmpty())
    return QString();
  if (!QFileInfo(sPasta).isDir()) {
    Aviso(QStringLiteral("Diretório [%1] não existe.").arg(sPasta), mtWarning);
    bPastaInvalida = true;
    return QString();
  }
  // The name is the processing date without slashes followed by the user number, so another export
  // by the same user on the same date gets the same name. No separator is inserted, so the
  // configured folder has to end with one.
  sPvNomeDiretorio = sPasta + pPvAplicacao->DataProcessamento().toString(QStringLiteral("dd/MM/yyyy")).remove(u'/') +
                     QString::number(pPvAplicacao->Usuario()) + QStringLiteral(".txt");
  return sPvNomeDiretorio;
}

QString TdmRelatoriosOrvane::NomePeloDialogo()
{
  // A name remembered from an earlier export, including one built by NomePelaPasta, is reused
  // without asking.
  if (!sPvNomeDiretorio.isEmpty())
    return sPvNomeDiretorio;
  TfrmBuscaDiretorioExportacao dlg;
  // When the ExibeArquivoExportacao hook is set, it takes the place of the modal dialog and
  // supplies its result code.
  const int iResultado = ExibeArquivoExportacao ? ExibeArquivoExportacao(dlg) : dlg.exec();
  if (iResultado != QDialog::Accepted)
    return QString();
  const QString sNome = dlg.edtArquivo->text().trimmed();
  // A blank name is refused before it is remembered, so the next export asks again.
  if (sNome.isEmpty()) {
    Aviso(QStringLiteral("Campo requerido não informado. [%1]")
              .arg(QStringLiteral("Diretorio/Nome do arquivo de "
                                  "exportação")),
          mtWarning);
    return QString();
  }
  sPvNomeDiretorio = sNome;
  return sNome;
}

// An empty result tells the exports to stop without writing. NomePeloDialogo is reached when the
// folder is not to be tried or is not configured, but not when the configured one is invalid.
QString TdmRelatoriosOrvane::ArquivoExportacao(bool bPastaPrimeiro)
{
  if (bPastaPrimeiro) {
    bool bPastaInvalida = false;
    const QString sNome = NomePelaPasta(bPastaInvalida);
    if (bPastaInvalida || !sNome.isEmpty())
      return sNome;
  }
  return NomePeloDialogo();
}

// ---------------------------------------------------------------- exports

void TdmRelatoriosOrvane::GeraTextoRelatorios(TClientDataSet* dtsTabelaMaster, bool TabelaDetalhe,
                                              TClientDataSet* dtsTabelaDetalhe,
                                              const GetFuncaoCarregaTabelaDetalhe& FuncaoCarregaTabelaDetalhe,
                                              bool EscreveDetalheVazio, const TFunWriteLn& FuncaoWriteLn)
{
  vGetFuncaoCarregaTabelaDetalhe = FuncaoCarregaTabelaDetalhe;
  // With a line function the configured folder is not tried, and the name comes from the earlier
  // export or the dialog.
  const QString sArquivo = ArquivoExportacao(!FuncaoWriteLn);
  if (sArquivo.isEmpty())
    return;
  const std::vector<TField*> lMaster = Escolhidos(dtsTabelaMaster, CamposTabelaMaster);
  {
    TArquivoTextoAnsi arq(sArquivo, false);
    arq.AbreOuFalha();
    QString sLinha;
    for (TField* f : lMaster)
      sLinha += Campo(f->FieldName()) + u';';
    arq.WriteLn(sLinha);
    std::vector<TField*> lDetalhe;
    dtsTabelaMaster->First();
    // The loader fills the detail for the current master row, so the master is put on its first
    // row and the loader run before the detail fields are picked. These pointers serve the whole
    // export, so later loads must keep the same field objects.
    if (TabelaDetalhe) {
      vGetFuncaoCarregaTabelaDetalhe();
      lDetalhe = Escolhidos(dtsTabelaDetalhe, CamposTabelaDetalhe);
      sLinha.clear();
      for (TField* f : lDetalhe)
        sLinha += u';' + Campo(f->FieldName());
      arq.WriteLn(sLinha);
    }
    for (dtsTabelaMaster->First(); !dtsTabelaMaster->Eof(); dtsTabelaMaster->Next()) {
      // The detail is loaded ahead of the master line to find out whether it is empty, since a
      // master without detail must leave no line at all. It is loaded again after that line is
      // written.
      if (TabelaDetalhe && !EscreveDetalheVazio) {
        vGetFuncaoCarregaTabelaDetalhe();
        if (dtsTabelaDetalhe->IsEmpty())
          continue;
      }
      sLinha.clear();
      for (TField* f : lMaster) {
        QString sValor = f->AsString();
        // The vehicle description may carry line breaks and the separator.
        if (f->FieldName() == u"DES_VEICULO")
          sValor.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u';', u' ');
        sLinha += Campo(sValor) + u';';
      }
      // The text of the line function follows the last separator, as an additional column with no
      // name in the header.
      if (FuncaoWriteLn)
        sLinha += FuncaoWriteLn(dtsTabelaMaster);
      arq.WriteLn(sLinha);
      if (!TabelaDetalhe)
        continue;
      vGetFuncaoCarregaTabelaDetalhe();
      for (dtsTabelaDetalhe->First(); !dtsTabelaDetalhe->Eof(); dtsTabelaDetalhe->Next()) {
        sLinha.clear();
        // Collects the values without separators, because sLinha holds at least one ";" per field
        // and could not show that the row is blank.
        QString sValores;
        for (TField* f : lDetalhe) {
          sLinha += u';' + Campo(f->AsString());
          sValores += f->AsString();
        }
        // A detail row whose chosen values are all blank writes no line.
        if (!sValores.trimmed().isEmpty())
          arq.WriteLn(sLinha);
      }
    }
    arq.Fecha();
  }
  Aviso(QStringLiteral("Arquivo Texto [%1] gerado.").arg(sArquivo), mtInformation);
}

// Exports the master rows alone. With FazAppend the rows are added to the existing file, so that
// several datasets can go into one file through successive calls.
void TdmRelatoriosOrvane::GeraTextoRelatorios(TClientDataSet* dtsTabelaMaster, bool /*TabelaDetalhe*/,
                                              const TFunWriteLn& FuncaoWriteLn, bool FazAppend, bool ExibeMensagem)
{
  const QString sArquivo = ArquivoExportacao(!FuncaoWriteLn);
  if (sArquivo.isEmpty())
    return;
  const std::vector<TField*> lMaster = Escolhidos(dtsTabelaMaster, CamposTabelaMaster);
  {
    TArquivoTextoAnsi arq(sArquivo, FazAppend);
    arq.AbreOuFalha();
    // An appended part gets no header, so its columns are read under the one already in the file.
    if (!FazAppend) {
      QString sLinha;
      for (TField* f : lMaster)
        sLinha += Campo(f->FieldName()) + u';';
      arq.WriteLn(sLinha);
    }
    for (dtsTabelaMaster->First(); !dtsTabelaMaster->Eof(); dtsTabelaMaster->Next()) {
      // Line breaks are removed from each value here, so a record stays on one physical line.
      QString sLinha;
      for (TField* f : lMaster)
        sLinha += Campo(RemoveCRLF(f->AsString())) + u';';
      if (FuncaoWriteLn)
        sLinha += FuncaoWriteLn(dtsTabelaMaster);
      arq.WriteLn(sLinha);
    }
    arq.Fecha();
  }
  if (ExibeMensagem)
    Aviso(QStringLiteral("Arquivo Texto [%1] gerado.").arg(sArquivo), mtInformation);
}

// Writes master and detail side by side. With pRepeteCapa each detail row gives its own line,
// beginning with the master values; otherwise the detail rows of one master follow each other on a
// single line.
void TdmRelatoriosOrvane::GeraTextoRelatoriosUmaLinha(TClientDataSet* dtsTabelaMaster, bool TabelaDetalhe,
                                                      TClientDataSet* dtsTabelaDetalhe,
                                                      const GetFuncaoCarregaTabelaDetalhe& FuncaoCarregaTabelaDetalhe,
                                                      int iLcNumeroOpcional, bool pRepeteCapa)
{
  vGetFuncaoCarregaTabelaDetalhe = FuncaoCarregaTabelaDetalhe;
  const QString sArquivo = ArquivoExportacao(true);
  if (sArquivo.isEmpty())
    return;
  const std::vector<TField*> lMaster = Escolhidos(dtsTabelaMaster, CamposTabelaMaster);
  std::vector<TField*> lDetalhe;
  {
    TArquivoTextoAnsi arq(sArquivo, false);
    arq.AbreOuFalha();
    QString sCabecalho;
    for (TField* f : lMaster)
      sCabecalho += Campo(f->FieldName()) + u';';
    if (TabelaDetalhe) {
      dtsTabelaMaster->First();
      vGetFuncaoCarregaTabelaDetalhe();
      lDetalhe = Escolhidos(dtsTabelaDetalhe, CamposTabelaDetalhe);
      QString sBloco;
      for (TField* f : lDetalhe)
        sBloco += u';' + Campo(f->FieldName());
      // With repeated master values one detail block is enough. Otherwise the block is repeated
      // iLcNumeroOpcional times: detail fields X and Y with a count of 2 add ";X;Y;;X;Y;;". A
      // negative count is taken as 0. The count shapes only the header; the data lines hold as
      // many blocks as there are detail rows.
      if (pRepeteCapa)
        sCabecalho += sBloco + QStringLiteral(";;");
      else
        sCabecalho += (sBloco + u';').repeated(std::max(iLcNumeroOpcional, 0)) + u';';
      arq.WriteLn(sCabecalho);
    }
    for (dtsTabelaMaster->First(); !dtsTabelaMaster->Eof(); dtsTabelaMaster->Next()) {
      QString sCapa;
      for (TField* f : lMaster)
        sCapa += Campo(f->AsString()) + u';';
      QString sLinha = sCapa;
      if (TabelaDetalhe) {
        vGetFuncaoCarregaTabelaDetalhe();
        for (dtsTabelaDetalhe->First(); !dtsTabelaDetalhe->Eof(); dtsTabelaDetalhe->Next()) {
          // Going back to the master part drops the previous detail row, which has already been
          // written. Without this the line would keep growing, as it is meant to in the
          // single-line form.
          if (pRepeteCapa)
            sLinha = sCapa;
          for (TField* f : lDetalhe)
            sLinha += u';' + Campo(f->AsString());
          sLinha += u';';
          if (pRepeteCapa && !sLinha.trimmed().isEmpty())
            arq.WriteLn(sLinha);
        }
      }
      // In the single-line form the master is written once its detail rows are joined, even when
      // it has none. With pRepeteCapa a master without detail rows leaves no line.
      if (!pRepeteCapa && !sLinha.trimmed().isEmpty())
        arq.WriteLn(sLinha);
    }
    arq.Fecha();
  }
  Aviso(QStringLiteral("Arquivo Texto [%1] gerado.").arg(sArquivo), mtInformation);
}
