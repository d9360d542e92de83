// Spreadsheets: the cells a report collects for its spreadsheet (cdsPlanilhaExcel) and the
// export of a grid to an .xlsx file written by libxlsxwriter, then put in place whole.
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/Dialogos.h"
#include "app/GravacaoArquivo.h"
#include "modules/geral/Geral.h"
#include "ui/cxGridView.h"

#include <QDir>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <cerrno>

void TdmFuncoesGerais::CriaDatasetPlanilhaExcel()
{
  TClientDataSet* cds = Cds(QStringLiteral("cdsPlanilhaExcel"));
  cds->Close();
  cds->FieldDefs().clear();
  const TFieldDef Campos[] = {
      {QStringLiteral("WORKSHEET"), ftString, 100}, {QStringLiteral("CELULA"), ftString, 10},
      {QStringLiteral("VALOR"), ftString, 500},     {QStringLiteral("ALINHAMENTO"), ftString, 3},
      {QStringLiteral("COR"), ftInteger, 0},        {QStringLiteral("NEGRITO"), ftBoolean, 0},
      {QStringLiteral("NOME_FONTE"), ftString, 50}, {QStringLiteral("TAMANHO_FONTE"), ftInteger, 0},
      {QStringLiteral("COR_FONTE"), ftInteger, 0},  {QStringLiteral("BORDA"), ftBoolean, 0},
      {QStringLiteral("MERGE"), ftBoolean, 0},      {QStringLiteral("VERSAO_PLANILHA"), ftString, 10}};
  for (const TFieldDef& def : Campos)
    cds->FieldDefs().push_back(def);
  cds->CreateDataSet();
}

void TdmFuncoesGerais::GravaDatasetPlanilhaExcel(const QString& PWorkSheet, const QString& PCelula,
                                                 const QString& PValor, const QString& PAlinhamento, int PCor,
                                                 bool PNegrito, const QString& PNomeFonte, int PTamanhoFonte,
                                                 int PCorFonte, bool PBorda, bool PMerge,
                                                 const QString& PVersaoPlanilha)
{
  TClientDataSet* cds = Cds(QStringLiteral("cdsPlanilhaExcel"));
  TField* fFolha = cds->FieldByName(QStringLiteral("WORKSHEET"));
  TField* fCelula = cds->FieldByName(QStringLiteral("CELULA"));
  // The rows stay in the order of the key (sheet, cell): the new one goes before the first
  // greater key.
  bool bDepois = true;
  for (cds->First(); !cds->Eof(); cds->Next()) {
    int c = fFolha->AsString().compare(PWorkSheet);
    if (c == 0)
      c = fCelula->AsString().compare(PCelula);
    if (c == 0)
      throw EDatabaseError(
          QStringLiteral("Violação de chave: a planilha [%1] já tem a célula [%2].").arg(PWorkSheet, PCelula));
    if (c > 0) {
      bDepois = false;
      break;
    }
  }
  bDepois ? cds->Append() : cds->Insert();
  const QVariantList lValores = {PWorkSheet, PCelula,       PValor,    PAlinhamento, PCor,   PNegrito,
                                 PNomeFonte, PTamanhoFonte, PCorFonte, PBorda,       PMerge, PVersaoPlanilha};
  for (int i = 0; i < lValores.size(); ++i)
    cds->Fields(i)->SetValue(lValores[i]);
  cds->Post();
}

namespace {

bool EhNumero(const QVariant& v)
{
  switch (v.typeId()) {
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Double:
  case QMetaType::Float: return true;
  default: return false;
  }
}

// The platform's numeric masks in the spreadsheet's notation ("###,##0.00" is already one).
QByteArray FormatoPlanilha(const QString& sMascara) { return sMascara.split(u';').value(0).toUtf8(); }

} // namespace

QString TdmFuncoesGerais::ExportaGridExcel(const QString& pArquivo, TcxGridTableView* pView, bool pAbreAuto)
{
  const QFileInfo fi(pArquivo);
  const QString sArquivo = QDir(fi.path()).filePath(fi.completeBaseName() + QStringLiteral(".xlsx"));
  if (fi.completeBaseName().isEmpty() || !NomeArquivoValido(sArquivo) || !QFileInfo(fi.path()).isDir()) {
    MensagemDlg(QStringLiteral("Arquivo inválido!") + QStringLiteral(" [%1]").arg(pArquivo), mtWarning, mbOK);
    return QString();
  }
  // The library writes the spreadsheet by name, on the file itself: it writes a private file in
  // memory instead, and the spreadsheet, whole, then takes the file's place (SubstituiArquivo).
  const TArquivoEmMemoria Planilha;
  QString sMotivo;
  if (!Planilha.Criado(sMotivo))
    throw std::runtime_error(MensagemGravacao(sArquivo, sMotivo).toStdString());
  // Its own parts go to the program's temporary folder (TMPDIR), not always /tmp.
  QByteArray baTemporarios = QFile::encodeName(QDir::tempPath());
  lxw_workbook_options opcoes{};
  opcoes.tmpdir = baTemporarios.data();
  lxw_workbook* pLivro = workbook_new_opt(QFile::encodeName(Planilha.Nome()).constData(), &opcoes);
  if (!pLivro)
    throw std::runtime_error(MensagemGravacao(sArquivo, MotivoDoSistema(ENOMEM)).toStdString());
  lxw_worksheet* pFolha = workbook_add_worksheet(pLivro, nullptr);
  lxw_format* fmtTitulo = workbook_add_format(pLivro);
  format_set_bold(fmtTitulo);
  lxw_format* fmtData = workbook_add_format(pLivro);
  format_set_num_format(fmtData, "dd/mm/yyyy");
  lxw_format* fmtDataHora = workbook_add_format(pLivro);
  format_set_num_format(fmtDataHora, "dd/mm/yyyy hh:mm:ss");

  // The shown columns in their order on screen.
  std::vector<int> lColunas;
  for (int iPos = 0; iPos < pView->ColumnCount(); ++iPos)
    for (int c = 0; c < pView->ColumnCount(); ++c)
      if (pView->PosicaoColuna(c) == iPos && pView->ColunaVisivel(c))
        lColunas.push_back(c);
  std::vector<lxw_format*> lFormatos;
  for (size_t j = 0; j < lColunas.size(); ++j) {
    const TColunaModelo& col = pView->Modelo()->Colunas()[size_t(lColunas[j])];
    lxw_format* f = nullptr;
    if (!col.sFormato.isEmpty()) {
      f = workbook_add_format(pLivro);
      format_set_num_format(f, FormatoPlanilha(col.sFormato).constData());
    }
    lFormatos.push_back(f);
    worksheet_write_string(pFolha, 0, lxw_col_t(j), pView->TituloColuna(lColunas[j]).toUtf8().constData(), fmtTitulo);
  }
  // Every group expanded for the export; the groups come back as the user left them.
  TModeloDataSet* m = pView->Modelo();
  const bool bExpandidos = m->GruposExpandidos();
  m->SetGruposExpandidos(true);
  for (int r = 0; r < m->rowCount(); ++r) {
    if (m->EhLinhaGrupo(r)) {
      worksheet_write_string(pFolha, lxw_row_t(r + 1), 0, m->TextoCelula(r, 0).toUtf8().constData(), fmtTitulo);
      continue;
    }
    for (size_t j = 0; j < lColunas.size(); ++j) {
      const lxw_row_t iLinha = lxw_row_t(r + 1);
      const QVariant v = m->Valor(r, pView->CampoColuna(lColunas[j]));
      if (!v.isValid())
        continue;
      if (v.typeId() == QMetaType::Bool) {
        worksheet_write_boolean(pFolha, iLinha, lxw_col_t(j), v.toBool(), nullptr);
      } else if (EhNumero(v)) {
        worksheet_write_number(pFolha, iLinha, lxw_col_t(j), v.toDouble(), lFormatos[j]);
      } else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.typeId() == QMetaType::QDate ? InicioDoDia(v.toDate()) : v.toDateTime();
        lxw_datetime d = {dt.date().year(), dt.date().month(),  dt.date().day(),
                          dt.time().hour(), dt.time().minute(), dt.time().second() + dt.time().msec() / 1000.0};
        worksheet_write_datetime(pFolha, iLinha, lxw_col_t(j), &d,
                                 v.typeId() == QMetaType::QDate ? fmtData : fmtDataHora);
      } else {
        worksheet_write_string(pFolha, iLinha, lxw_col_t(j), m->TextoCelula(r, lColunas[j]).toUtf8().constData(),
                               nullptr);
      }
    }
  }
  m->SetGruposExpandidos(bExpandidos);
  // The library does not look at its own writes (the parts it keeps in temporary files come
  // back short from a full disk and it still answers no error): a write the system refused while
  // it worked leaves its reason in errno, and the spreadsheet is then not taken.
  errno = 0;
  const lxw_error erro = workbook_close(pLivro);
  const int iErro = errno;
  const bool bRecusado = iErro == ENOSPC || iErro == EDQUOT || iErro == EFBIG || iErro == EIO;
  if (erro != LXW_NO_ERROR || bRecusado) {
    const QString sBiblioteca =
        erro != LXW_NO_ERROR ? QStringLiteral(" (%1)").arg(QString::fromUtf8(lxw_strerror(erro))) : QString();
    throw std::runtime_error(
        MensagemGravacao(sArquivo,
                         QStringLiteral("a planilha não pôde ser gerada%1%2")
                             .arg(sBiblioteca, iErro != 0 ? QStringLiteral(": ") + MotivoDoSistema(iErro) : QString()))
            .toStdString());
  }
  QByteArray baPlanilha;
  QString sErro;
  QString sAviso;
  if (!Planilha.Le(0, Planilha.Tamanho(sMotivo), baPlanilha, sMotivo))
    throw std::runtime_error(MensagemGravacao(sArquivo, sMotivo).toStdString());
  if (!SubstituiArquivo(sArquivo, baPlanilha, &sErro, TLeituraArquivo::Todos, &sAviso))
    throw std::runtime_error(sErro.toStdString());
  if (!sAviso.isEmpty())
    MensagemDlg(sAviso, mtWarning, mbOK);
  if (QFileInfo::exists(sArquivo) && pAbreAuto && pPvGeral->PermissaoFuncao(pPvAplicacao->Usuario(), 269))
    AbreArquivo(sArquivo);
  return sArquivo;
}
