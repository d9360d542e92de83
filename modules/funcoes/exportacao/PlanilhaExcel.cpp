// Spreadsheets: the cells a report collects for its spreadsheet (cdsPlanilhaExcel) and the
// export of a grid to an .xlsx file written by libxlsxwriter, checked whole, then put in place.
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Aplicacao.h"
#include "app/Datas.h"
#include "app/Dialogos.h"
#include "app/GravacaoArquivo.h"
#include "modules/geral/Geral.h"
#include "ui/cxGridView.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QXmlStreamReader>

#include <minizip/unzip.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <memory>

#include <sys/resource.h>

void TFuncoesGeraisExportacao::CriaDatasetPlanilhaExcel()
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

void TFuncoesGeraisExportacao::GravaDatasetPlanilhaExcel(const QString& PWorkSheet, const QString& PCelula,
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

// A call of the spreadsheet library it refused (lxw_error), in the user's words, never in the
// library's own English.
QString MotivoDaBiblioteca(lxw_error Erro)
{
  switch (Erro) {
  case LXW_NO_ERROR: return QString();
  case LXW_ERROR_MEMORY_MALLOC_FAILED: return MotivoDoSistema(ENOMEM);
  case LXW_ERROR_CREATING_XLSX_FILE: return QStringLiteral("o arquivo da planilha não pôde ser criado");
  case LXW_ERROR_CREATING_TMPFILE: return QStringLiteral("um arquivo temporário da planilha não pôde ser criado");
  case LXW_ERROR_READING_TMPFILE: return QStringLiteral("um arquivo temporário da planilha não pôde ser lido");
  case LXW_ERROR_ZIP_FILE_OPERATION:
    return QStringLiteral("o arquivo compactado da planilha não pôde ser gravado");
  case LXW_ERROR_ZIP_PARAMETER_ERROR:
    return QStringLiteral("a biblioteca de compactação recusou um parâmetro da planilha");
  case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    return QStringLiteral("o arquivo compactado da planilha passou do tamanho que o formato zip guarda sem a "
                          "extensão zip64");
  case LXW_ERROR_ZIP_INTERNAL_ERROR: return QStringLiteral("erro interno da biblioteca de compactação");
  case LXW_ERROR_ZIP_FILE_ADD:
    return QStringLiteral("uma parte da planilha não pôde ser acrescentada ao arquivo compactado");
  case LXW_ERROR_ZIP_CLOSE: return QStringLiteral("o arquivo compactado da planilha não pôde ser fechado");
  case LXW_ERROR_FEATURE_NOT_SUPPORTED:
    return QStringLiteral("a biblioteca de planilhas não oferece esse recurso nesta versão");
  case LXW_ERROR_NULL_PARAMETER_IGNORED: return QStringLiteral("a biblioteca de planilhas recebeu um valor vazio");
  case LXW_ERROR_PARAMETER_VALIDATION: return QStringLiteral("a biblioteca de planilhas recusou um valor");
  case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
    return QStringLiteral("o nome da folha passa dos 31 caracteres que uma planilha aceita");
  case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
    return QStringLiteral("o nome da folha tem um caractere que uma planilha não aceita ([ ] : * ? / \\)");
  case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
    return QStringLiteral("o nome da folha começa ou termina com um apóstrofo");
  case LXW_ERROR_SHEETNAME_ALREADY_USED: return QStringLiteral("o nome da folha já está em uso na planilha");
  case LXW_ERROR_32_STRING_LENGTH_EXCEEDED:
    return QStringLiteral("o texto passa dos 32 caracteres que a planilha aceita nesse lugar");
  case LXW_ERROR_128_STRING_LENGTH_EXCEEDED:
    return QStringLiteral("o texto passa dos 128 caracteres que a planilha aceita nesse lugar");
  case LXW_ERROR_255_STRING_LENGTH_EXCEEDED:
    return QStringLiteral("o texto passa dos 255 caracteres que a planilha aceita nesse lugar");
  case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
    return QStringLiteral("o texto passa dos 32.767 caracteres que uma célula da planilha guarda");
  case LXW_ERROR_SHARED_STRING_INDEX_NOT_FOUND:
    return QStringLiteral("um texto não foi encontrado na tabela de textos da planilha");
  case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
    return QStringLiteral("a linha ou a coluna passa das que uma folha de planilha guarda");
  case LXW_ERROR_WORKSHEET_MAX_URL_LENGTH_EXCEEDED:
    return QStringLiteral("o endereço passa do tamanho que uma planilha aceita");
  case LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED:
    return QStringLiteral("a folha passa do número de endereços que uma planilha aceita");
  case LXW_ERROR_IMAGE_DIMENSIONS: return QStringLiteral("as dimensões da imagem não puderam ser lidas");
  case LXW_MAX_ERRNO: break;
  }
  return QStringLiteral("a biblioteca de planilhas recusou a operação (código %1)").arg(int(Erro));
}

// Whether the library's refusal came from the system (a file it could not create, write or read:
// the zip library's ZIP_ERRNO among them), whose reason errno then holds.
bool RecusaDoSistema(lxw_error Erro)
{
  switch (Erro) {
  case LXW_ERROR_CREATING_XLSX_FILE:
  case LXW_ERROR_CREATING_TMPFILE:
  case LXW_ERROR_READING_TMPFILE:
  case LXW_ERROR_ZIP_FILE_OPERATION:
  case LXW_ERROR_ZIP_FILE_ADD:
  case LXW_ERROR_ZIP_CLOSE: return true;
  default: return false;
  }
}

// One part of the archive as minizip hands it over (unpacked): its bytes counted, and, for an XML
// part, read as XML to the end of its root element.
class TParte
{
public:
  explicit TParte(const QByteArray& baNome) : bXml(baNome.endsWith(".xml") || baNome.endsWith(".rels")) {}

  void Toma(const char* p, qsizetype n)
  {
    iTamanho += n;
    if (!bXml || n == 0)
      return;
    Xml.addData(QByteArray(p, n));
    while (!Xml.atEnd()) {
      const QXmlStreamReader::TokenType Tipo = Xml.readNext();
      if (Tipo == QXmlStreamReader::StartElement)
        ++iProfundidade;
      else if (Tipo == QXmlStreamReader::EndElement && --iProfundidade == 0)
        bRaizFechada = true;
    }
  }
  // Whether, being XML, it ended with its root element closed.
  bool XmlInteiro()
  {
    while (bXml && !Xml.atEnd())
      Xml.readNext();
    return !bXml || (bRaizFechada && (!Xml.hasError() || Xml.error() == QXmlStreamReader::PrematureEndOfDocumentError));
  }
  qint64 Tamanho() const { return iTamanho; }

private:
  const bool bXml;
  qint64 iTamanho = 0;
  QXmlStreamReader Xml;
  int iProfundidade = 0;
  bool bRaizFechada = false;
};

// What is wrong with the .xlsx the library wrote into the file in memory, in the user's words; an
// empty text when it is whole. minizip (the zip library the spreadsheet library writes with) opens
// the archive, zip64 too (its end record and central directory consistent), and reads each part
// the directory lists to its end: its local header checked against the directory, its bytes
// unpacked, as many as the directory says, and their CRC-32 checked when the part is closed. Each
// XML part must be a whole document: a part the library kept in a temporary file that a full disk
// or a file-size limit cut is packed as far as it goes, with its own size and CRC, and no error
// told. A part cut at the process's file-size limit, or an archive that reaches it, is told with
// the system's reason for the limit; a read the system refused, with its reason.
QString PlanilhaIncompleta(const TArquivoEmMemoria& Planilha)
{
  rlimit Limite{};
  const qint64 iLimite = getrlimit(RLIMIT_FSIZE, &Limite) == 0 && Limite.rlim_cur != RLIM_INFINITY
                             ? qint64(std::min<rlim_t>(Limite.rlim_cur, rlim_t(std::numeric_limits<qint64>::max())))
                             : std::numeric_limits<qint64>::max();
  QString sMotivo;
  const qint64 iTamanho = Planilha.Tamanho(sMotivo);
  if (iTamanho < 0)
    return sMotivo;
  // minizip answers UNZ_ERRNO (iCodigo) for a read of the file the system refused: errno, set to 0
  // before each call, tells the reason.
  const auto Incompleta = [&](const QString& sParte, qint64 iAte, int iCodigo) {
    if (iCodigo == UNZ_ERRNO && errno != 0)
      return MotivoDoSistema(errno);
    return QStringLiteral("a planilha gerada está incompleta (%1)").arg(sParte) +
           (iAte >= iLimite ? QStringLiteral(": ") + MotivoDoSistema(EFBIG) : QString());
  };
  const QString sArquivoZip = QStringLiteral("o arquivo compactado");
  errno = 0;
  const std::unique_ptr<void, int (*)(unzFile)> pZip(unzOpen64(QFile::encodeName(Planilha.Nome()).constData()),
                                                     &unzClose);
  if (!pZip)
    return Incompleta(sArquivoZip, iTamanho, UNZ_ERRNO);
  errno = 0;
  for (int iProxima = unzGoToFirstFile(pZip.get()); iProxima != UNZ_END_OF_LIST_OF_FILE;
       errno = 0, iProxima = unzGoToNextFile(pZip.get())) {
    if (iProxima != UNZ_OK)
      return Incompleta(sArquivoZip, iTamanho, iProxima);
    unz_file_info64 Info{};
    QByteArray baNome;
    int iCodigo = unzGetCurrentFileInfo64(pZip.get(), &Info, nullptr, 0, nullptr, 0, nullptr, 0);
    if (iCodigo == UNZ_OK) {
      baNome.resize(qsizetype(Info.size_filename));
      iCodigo = unzGetCurrentFileInfo64(pZip.get(), &Info, baNome.data(), uLong(baNome.size()), nullptr, 0, nullptr, 0);
    }
    if (iCodigo != UNZ_OK)
      return Incompleta(sArquivoZip, iTamanho, iCodigo);
    const QString sParte = QStringLiteral("parte [%1]").arg(QString::fromUtf8(baNome));
    errno = 0;
    if (const int iAberta = unzOpenCurrentFile(pZip.get()); iAberta != UNZ_OK)
      return Incompleta(sParte, iTamanho, iAberta);
    TParte Parte(baNome);
    char aBloco[64 * 1024];
    int iLido = 0;
    for (errno = 0; (iLido = unzReadCurrentFile(pZip.get(), aBloco, sizeof aBloco)) > 0; errno = 0)
      Parte.Toma(aBloco, iLido);
    // The CRC-32 of a part read to its end (as many bytes as the directory says) is checked as it
    // is closed.
    const bool bInteira = iLido == 0 && quint64(Parte.Tamanho()) == Info.uncompressed_size;
    if (const int iFechada = unzCloseCurrentFile(pZip.get()); iLido < 0 || !bInteira || iFechada != UNZ_OK)
      return Incompleta(sParte, iTamanho, iLido);
    if (!Parte.XmlInteiro())
      return Incompleta(sParte, Parte.Tamanho(), UNZ_OK);
  }
  return QString();
}

} // namespace

QString TFuncoesGeraisExportacao::ExportaGridExcel(const QString& pArquivo, TcxGridTableView* pView, bool pAbreAuto)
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
  // Each row goes to the sheet's temporary file once the next one begins, its texts written in it
  // (not in a table of shared texts): the library's memory does not grow with the rows (a program
  // writing 1,048,577 rows of five columns peaked at 4 MB so, at 807 MB keeping every cell).
  opcoes.constant_memory = LXW_TRUE;
  // Freed here when the spreadsheet is refused before the library closes it.
  std::unique_ptr<lxw_workbook, void (*)(lxw_workbook*)> pLivro(
      workbook_new_opt(QFile::encodeName(Planilha.Nome()).constData(), &opcoes), &lxw_workbook_free);
  const auto Recusa = [&](const QString& sMotivoRecusa) {
    throw std::runtime_error(
        MensagemGravacao(sArquivo, QStringLiteral("a planilha não pôde ser gerada") + sMotivoRecusa).toStdString());
  };
  // A format the library made (it answers none when the memory cannot hold it).
  const auto Formato = [&] {
    lxw_format* f = pLivro ? workbook_add_format(pLivro.get()) : nullptr;
    if (!f)
      Recusa(QStringLiteral(": ") + MotivoDoSistema(ENOMEM));
    return f;
  };
  lxw_format* fmtTitulo = Formato();
  format_set_bold(fmtTitulo);
  lxw_format* fmtData = Formato();
  format_set_num_format(fmtData, "dd/mm/yyyy");
  lxw_format* fmtDataHora = Formato();
  format_set_num_format(fmtDataHora, "dd/mm/yyyy hh:mm:ss");

  // The shown columns in their order on screen.
  std::vector<int> lColunas;
  for (int iPos = 0; iPos < pView->ColumnCount(); ++iPos)
    for (int c = 0; c < pView->ColumnCount(); ++c)
      if (pView->PosicaoColuna(c) == iPos && pView->ColunaVisivel(c))
        lColunas.push_back(c);
  std::vector<lxw_format*> lFormatos;
  for (const int iColuna : lColunas) {
    const TColunaModelo& col = pView->Modelo()->Colunas()[size_t(iColuna)];
    lxw_format* f = nullptr;
    if (!col.sFormato.isEmpty()) {
      f = Formato();
      format_set_num_format(f, FormatoPlanilha(col.sFormato).constData());
    }
    lFormatos.push_back(f);
  }
  // Every group expanded for the export; the groups come back as the user left them, however the
  // export ends.
  TModeloDataSet* m = pView->Modelo();
  const bool bExpandidos = m->GruposExpandidos();
  m->SetGruposExpandidos(true);
  const auto Restaura = qScopeGuard([m, bExpandidos] { m->SetGruposExpandidos(bExpandidos); });
  // Rows past what a sheet holds (LXW_ROW_MAX, the titles' row included) go on in the next sheet,
  // under the titles again.
  constexpr int iLinhasPorFolha = LXW_ROW_MAX - 1;
  const int iLinhas = m->rowCount();
  const int iFolhas = int(std::max<qint64>(1, (qint64(iLinhas) + iLinhasPorFolha - 1) / iLinhasPorFolha));
  // A cell the library refuses refuses the spreadsheet, with the cell (r: the grid's row, -1 the
  // titles) and the reason.
  const auto Escreve = [&](lxw_error Erro, int r, size_t j) {
    if (Erro == LXW_NO_ERROR)
      return;
    const QString sColuna = pView->TituloColuna(lColunas[j]);
    Recusa((r < 0 ? QStringLiteral(" (títulos, coluna [%1]): ").arg(sColuna)
                  : QStringLiteral(" (linha %1 da grade, coluna [%2]): ").arg(r + 1).arg(sColuna)) +
           MotivoDaBiblioteca(Erro));
  };
  for (int iFolha = 0; iFolha < iFolhas; ++iFolha) {
    // A sheet needs its temporary file, whose refusal the system tells in errno.
    errno = 0;
    lxw_worksheet* pFolha = workbook_add_worksheet(pLivro.get(), nullptr);
    if (!pFolha)
      Recusa(QStringLiteral(": ") + MotivoDoSistema(errno != 0 ? errno : ENOMEM));
    for (size_t j = 0; j < lColunas.size(); ++j)
      Escreve(worksheet_write_string(pFolha, 0, lxw_col_t(j), pView->TituloColuna(lColunas[j]).toUtf8().constData(),
                                     fmtTitulo),
              -1, j);
    const int iPrimeira = iFolha * iLinhasPorFolha;
    for (int r = iPrimeira; r < iLinhas && r - iPrimeira < iLinhasPorFolha; ++r) {
      const lxw_row_t iLinha = lxw_row_t(r - iPrimeira + 1);
      if (m->EhLinhaGrupo(r)) {
        if (!lColunas.empty())
          Escreve(worksheet_write_string(pFolha, iLinha, 0, m->TextoCelula(r, 0).toUtf8().constData(), fmtTitulo), r,
                  0);
        continue;
      }
      for (size_t j = 0; j < lColunas.size(); ++j) {
        const QVariant v = m->Valor(r, pView->CampoColuna(lColunas[j]));
        if (!v.isValid())
          continue;
        if (v.typeId() == QMetaType::Bool) {
          Escreve(worksheet_write_boolean(pFolha, iLinha, lxw_col_t(j), v.toBool(), nullptr), r, j);
        } else if (EhNumero(v)) {
          Escreve(worksheet_write_number(pFolha, iLinha, lxw_col_t(j), v.toDouble(), lFormatos[j]), r, j);
        } else if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime) {
          const QDateTime dt = v.typeId() == QMetaType::QDate ? InicioDoDia(v.toDate()) : v.toDateTime();
          lxw_datetime d = {dt.date().year(), dt.date().month(),  dt.date().day(),
                            dt.time().hour(), dt.time().minute(), dt.time().second() + dt.time().msec() / 1000.0};
          Escreve(worksheet_write_datetime(pFolha, iLinha, lxw_col_t(j), &d,
                                           v.typeId() == QMetaType::QDate ? fmtData : fmtDataHora),
                  r, j);
        } else {
          Escreve(worksheet_write_string(pFolha, iLinha, lxw_col_t(j),
                                         m->TextoCelula(r, lColunas[j]).toUtf8().constData(), nullptr),
                  r, j);
        }
      }
    }
  }
  // The library does not look at its own writes (the parts it keeps in temporary files come
  // back short from a full disk or a file-size limit and it still answers no error): a write the
  // system refused while it worked may leave its reason in errno, and what it wrote is checked
  // whole before it takes the older file's place.
  errno = 0;
  const lxw_error erro = workbook_close(pLivro.release());
  const int iErro = errno;
  const bool bRecusado = iErro == ENOSPC || iErro == EDQUOT || iErro == EFBIG || iErro == EIO;
  if (erro != LXW_NO_ERROR || bRecusado) {
    QStringList lMotivos;
    if (erro != LXW_NO_ERROR)
      lMotivos << MotivoDaBiblioteca(erro);
    if (iErro != 0 && (bRecusado || RecusaDoSistema(erro)))
      lMotivos << MotivoDoSistema(iErro);
    Recusa(QStringLiteral(": ") + lMotivos.join(QStringLiteral(": ")));
  }
  sMotivo = PlanilhaIncompleta(Planilha);
  if (!sMotivo.isEmpty())
    throw std::runtime_error(MensagemGravacao(sArquivo, sMotivo).toStdString());
  QString sErro;
  QString sAviso;
  if (!SubstituiArquivo(
          sArquivo,
          [&Planilha](QIODevice& Destino, QString& sMotivoCopia) { return Planilha.Copia(Destino, sMotivoCopia); },
          &sErro, TLeituraArquivo::Todos, &sAviso))
    throw std::runtime_error(sErro.toStdString());
  if (!sAviso.isEmpty())
    MensagemDlg(sAviso, mtWarning, mbOK);
  if (iFolhas > 1) {
    const QLocale Brasil(QLocale::Portuguese, QLocale::Brazil);
    MensagemDlg(QStringLiteral("A grade tem %1 linhas, e uma folha de planilha guarda %2 abaixo dos títulos: a "
                               "planilha [%3] foi gravada com %4 folhas, as linhas na ordem da grade e os títulos "
                               "das colunas em cada uma.")
                    .arg(Brasil.toString(iLinhas), Brasil.toString(iLinhasPorFolha), sArquivo)
                    .arg(iFolhas),
                mtInformation, mbOK);
  }
  if (QFileInfo::exists(sArquivo) && pAbreAuto && pPvGeral->PermissaoFuncao(pPvAplicacao->Usuario(), 269))
    AbreArquivo(sArquivo);
  return sArquivo;
}
