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
#include <QXmlStreamReader>

#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <sys/resource.h>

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

// A little-endian field of a zip record.
quint32 Campo(const QByteArray& ba, qsizetype i, int iBytes)
{
  quint32 iValor = 0;
  for (int b = iBytes - 1; b >= 0; --b)
    iValor = iValor << 8 | uchar(ba.at(i + b));
  return iValor;
}

// One part of the archive, unpacked as it is read: its bytes (stored, or inflated from deflate)
// counted and summed (CRC-32), and, for an XML part, read as XML to the end of its root element.
class TParte
{
public:
  TParte(const QByteArray& baNome, int iMetodo)
      : bXml(baNome.endsWith(".xml") || baNome.endsWith(".rels")), iMetodo(iMetodo)
  {
    bIniciada = iMetodo == 0 || (iMetodo == 8 && inflateInit2(&z, -MAX_WBITS) == Z_OK);
  }
  ~TParte()
  {
    if (iMetodo == 8 && bIniciada)
      inflateEnd(&z);
  }
  TParte(const TParte&) = delete;
  TParte& operator=(const TParte&) = delete;

  // Takes the next bytes of the part as stored; false when they are not of its method.
  bool Toma(const QByteArray& baBloco)
  {
    if (!bIniciada || bFim)
      return baBloco.isEmpty();
    if (iMetodo == 0) {
      Conteudo(baBloco.constData(), baBloco.size());
      return true;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(baBloco.constData()));
    z.avail_in = uInt(baBloco.size());
    char aSaida[64 * 1024];
    while (z.avail_in > 0 && !bFim) {
      z.next_out = reinterpret_cast<Bytef*>(aSaida);
      z.avail_out = sizeof aSaida;
      const int iResultado = inflate(&z, Z_NO_FLUSH);
      if (iResultado != Z_OK && iResultado != Z_STREAM_END)
        return false;
      Conteudo(aSaida, qsizetype(sizeof aSaida - z.avail_out));
      bFim = iResultado == Z_STREAM_END;
    }
    // Bytes past the end of the stream belong to no part.
    return z.avail_in == 0;
  }

  // Whether the part ended where its stored bytes did, with the size and CRC-32 the directory
  // gives, and, being XML, with its root element closed.
  bool Inteira(quint32 iCrcEsperado, quint32 iTamanhoEsperado)
  {
    while (bXml && !Xml.atEnd())
      Xml.readNext();
    const bool bXmlInteiro =
        !bXml || (bRaizFechada && (!Xml.hasError() || Xml.error() == QXmlStreamReader::PrematureEndOfDocumentError));
    return bIniciada && (iMetodo == 0 || bFim) && iCrc == iCrcEsperado && iTamanho == iTamanhoEsperado && bXmlInteiro;
  }
  qint64 Tamanho() const { return iTamanho; }

private:
  void Conteudo(const char* p, qsizetype n)
  {
    iCrc = quint32(crc32(iCrc, reinterpret_cast<const Bytef*>(p), uInt(n)));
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

  const bool bXml;
  const int iMetodo;
  bool bIniciada = false;
  bool bFim = false;
  z_stream z{};
  quint32 iCrc = quint32(crc32(0, nullptr, 0));
  qint64 iTamanho = 0;
  QXmlStreamReader Xml;
  int iProfundidade = 0;
  bool bRaizFechada = false;
};

// What is wrong with the .xlsx the library wrote into the file in memory, in the user's words; an
// empty text when it is whole: a zip archive whose end record leads to a central directory that
// lists every part, each part's local header where the directory says, and its bytes, unpacked, of
// the size and CRC-32 the directory gives; each XML part a whole document (a part the library kept
// in a temporary file that a full disk or a file-size limit cut is packed as far as it goes, with
// its own size and CRC, and no error told). A part cut at the process's file-size limit, or an
// archive that reaches it, is told with the system's reason for the limit.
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
  const auto Incompleta = [&](const QString& sParte, qint64 iAte) {
    return QStringLiteral("a planilha gerada está incompleta (%1)").arg(sParte) +
           (iAte >= iLimite ? QStringLiteral(": ") + MotivoDoSistema(EFBIG) : QString());
  };
  const QString sArquivoZip = QStringLiteral("o arquivo compactado");
  // The end record: 22 bytes and a comment of up to 64 KiB, the last thing of the file.
  QByteArray baFim;
  if (!Planilha.Le(std::max<qint64>(iTamanho - 22 - 0xffff, 0), 22 + 0xffff, baFim, sMotivo))
    return sMotivo;
  qsizetype iFim = baFim.size() - 22;
  while (iFim >= 0 &&
         !(Campo(baFim, iFim, 4) == 0x06054b50 && iFim + 22 + qsizetype(Campo(baFim, iFim + 20, 2)) == baFim.size()))
    --iFim;
  if (iFim < 0)
    return Incompleta(sArquivoZip, iTamanho);
  const qint64 iPosicaoFim = iTamanho - baFim.size() + iFim;
  const quint32 iPartes = Campo(baFim, iFim + 10, 2);
  const qint64 iDiretorio = Campo(baFim, iFim + 16, 4);
  const qint64 iTamanhoDiretorio = Campo(baFim, iFim + 12, 4);
  QByteArray baDiretorio;
  if (iDiretorio + iTamanhoDiretorio != iPosicaoFim || Campo(baFim, iFim + 8, 2) != iPartes)
    return Incompleta(sArquivoZip, iTamanho);
  if (!Planilha.Le(iDiretorio, iTamanhoDiretorio, baDiretorio, sMotivo))
    return sMotivo;
  qsizetype i = 0;
  for (quint32 iParte = 0; iParte < iPartes; ++iParte) {
    if (i + 46 > baDiretorio.size() || Campo(baDiretorio, i, 4) != 0x02014b50)
      return Incompleta(sArquivoZip, iTamanho);
    const int iMetodo = int(Campo(baDiretorio, i + 10, 2));
    const quint32 iCrc = Campo(baDiretorio, i + 16, 4);
    const qint64 iCompactado = Campo(baDiretorio, i + 20, 4);
    const quint32 iTamanhoParte = Campo(baDiretorio, i + 24, 4);
    const qsizetype iNome = qsizetype(Campo(baDiretorio, i + 28, 2));
    const qsizetype iResto = iNome + qsizetype(Campo(baDiretorio, i + 30, 2) + Campo(baDiretorio, i + 32, 2));
    const qint64 iLocal = Campo(baDiretorio, i + 42, 4);
    const QByteArray baNome = baDiretorio.mid(i + 46, iNome);
    i += 46 + iResto;
    if (i > baDiretorio.size())
      return Incompleta(sArquivoZip, iTamanho);
    const QString sParte = QStringLiteral("parte [%1]").arg(QString::fromUtf8(baNome));
    // Its local header, with the same name, then its bytes, all before the directory.
    QByteArray baLocal;
    if (!Planilha.Le(iLocal, 30 + iNome, baLocal, sMotivo))
      return sMotivo;
    const qint64 iDados = iLocal + 30 + iNome + (baLocal.size() == 30 + iNome ? Campo(baLocal, 28, 2) : 0);
    if (baLocal.size() != 30 + iNome || Campo(baLocal, 0, 4) != 0x04034b50 || baLocal.sliced(30) != baNome ||
        iDados + iCompactado > iDiretorio)
      return Incompleta(sParte, iTamanho);
    TParte Parte(baNome, iMetodo);
    QByteArray baBloco;
    for (qint64 iLido = 0; iLido < iCompactado; iLido += baBloco.size()) {
      if (!Planilha.Le(iDados + iLido, std::min<qint64>(iCompactado - iLido, 64 * 1024), baBloco, sMotivo))
        return sMotivo;
      if (baBloco.isEmpty() || !Parte.Toma(baBloco))
        return Incompleta(sParte, iTamanho);
    }
    if (!Parte.Inteira(iCrc, iTamanhoParte))
      return Incompleta(sParte, Parte.Tamanho());
  }
  return i == baDiretorio.size() ? QString() : Incompleta(sArquivoZip, iTamanho);
}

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
  // back short from a full disk or a file-size limit and it still answers no error): a write the
  // system refused while it worked may leave its reason in errno, and what it wrote is checked
  // whole before it takes the older file's place.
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
  if (QFileInfo::exists(sArquivo) && pAbreAuto && pPvGeral->PermissaoFuncao(pPvAplicacao->Usuario(), 269))
    AbreArquivo(sArquivo);
  return sArquivo;
}
