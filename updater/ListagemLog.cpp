/*
 * Collects log lines as rows of limited width, saves them as an XML data file and lays them out on
 * pages for the preview, the printer or a PDF. CriaArqErros comes first, since it names the file
 * and empties the list; AdicionaErro then fills the list, and Executa saves it and opens the
 * preview. Paper and PDF both go through Imprime, so a change of layout reaches both. Column
 * alignment is worked out only while printing, and the stored rows stay as they were added.
 */
#include "updater/ListagemLog.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "app/GravacaoArquivo.h"
#include "ui/PreviewImpressao.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QXmlStreamWriter>

namespace {

// Width kept for the access key; Colunas puts the third title one blank after it.
constexpr int iLarguraChave = 44;

} // namespace

// Measures the widest left part first, then pads every line to it. With "123/E01 - ..." as widest
// line (7 characters) and the title "Nota/Transação" (14), iColuna is max(7 + 3, 14 + 2) = 16: the
// left part is padded to 13 and the rest starts at column 16. It returns one line for each line
// given, which Imprime relies on when it counts pages from lPvErros.
TfrmImpErros::TTextoColunas TfrmImpErros::Colunas(const QString& sCabecalho, const QStringList& lLinhas)
{
  static const QString sSeparador = QStringLiteral(" - ");
  // A title may hold single blanks, as "Chave NFe" does; two or more blanks end it.
  static const QRegularExpression reTitulos(QStringLiteral("\\S+(?: \\S+)*"));
  QStringList lTitulos;
  for (auto it = reTitulos.globalMatch(sCabecalho); it.hasNext();)
    lTitulos.append(it.next().captured());

  // Stays -1 when no line has the separator, which differs from 0, an empty left part.
  int iEsquerda = -1;
  for (const QString& sLinha : lLinhas) {
    const qsizetype i = sLinha.indexOf(sSeparador);
    if (i >= 0)
      iEsquerda = std::max(iEsquerda, int(sLinha.left(i).trimmed().size()));
  }
  if (iEsquerda < 0 || lTitulos.size() < 2)
    return {sCabecalho, lLinhas};

  // Where the rests start: after the widest left part, and two blanks after the first title.
  const int iColuna = std::max(iEsquerda + int(sSeparador.size()), int(lTitulos[0].size()) + 2);
  TTextoColunas t;
  for (const QString& sLinha : lLinhas) {
    // Only the first separator splits the line; a later " - " belongs to the rest.
    const qsizetype i = sLinha.indexOf(sSeparador);
    t.lLinhas.append(i < 0 ? sLinha
                           : sLinha.left(i).trimmed().leftJustified(iColuna - int(sSeparador.size())) + sSeparador +
                                 sLinha.mid(i + sSeparador.size()));
  }
  t.sCabecalho = lTitulos[0].leftJustified(iColuna) + lTitulos[1];
  if (lTitulos.size() > 2) {
    // With iColuna 16 the third title starts at 16 + 44 + 1 = 61.
    t.sCabecalho = t.sCabecalho.leftJustified(iColuna + iLarguraChave + 1);
    t.sCabecalho += lTitulos.mid(2).join(QStringLiteral("  "));
  }
  return t;
}

TfrmImpErros::TfrmImpErros(TAplicacao& apl, QObject* pOwner)
    : QObject(pOwner), sPastaDados(QCoreApplication::applicationDirPath()), aplPv(apl)
{
  // The printer is declared before the preview is made, so it outlives the preview that uses it.
  ExibePreview = [](TfrmImpErros& frm) {
    QPrinter impressora(QPrinter::HighResolution);
    frm.CriaPreview(impressora)->exec();
  };
}

// The callbacks hold this, so the preview must not outlive the listing. The title is taken now:
// set labTitulo1 before the call.
std::unique_ptr<QPrintPreviewDialog> TfrmImpErros::CriaPreview(QPrinter& Impressora)
{
  TPreviewImpressao preview;
  preview.sTitulo = labTitulo1;
  preview.sChave = QStringLiteral("PreviewListagem");
  preview.sArquivoPDF = QStringLiteral("AtualizaDadosXMLEntradaNota.pdf");
  preview.fImprime = [this](QPrinter* p) { Imprime(*p); };
  preview.fGeraPDF = [this](const QString& sArquivo, QString* psErro) { return GeraPDF(sArquivo, psErro); };
  return CriaPreviewImpressao(Impressora, nullptr, preview);
}

void TfrmImpErros::CriaArqErros()
{
  // User 7 gets TMP7.XML, so users sharing the folder do not overwrite each other's file.
  VNomeArqErros =
      QDir(sPastaDados).filePath(QStringLiteral("TMP") + QString::number(aplPv.Usuario()) + QStringLiteral(".XML"));
  QFile::remove(VNomeArqErros);
  lPvErros.clear();
}

void TfrmImpErros::AdicionaErro(const QString& sLinha)
{
  QStringView sResto(sLinha);
  while (sResto.size() > iLarguraLinha) {
    // One character beyond the row is searched too, so a blank just after 132 full characters
    // still counts as a break.
    const qsizetype iBranco = sResto.left(iLarguraLinha + 1).lastIndexOf(u' ');
    // A blank at index 66 or less would leave the row half empty, so the cut falls at 132 even
    // inside a word: 300 characters without blanks give rows of 132, 132 and 36.
    const qsizetype iCorte = iBranco > iLarguraLinha / 2 ? iBranco : iLarguraLinha;
    lPvErros.append(sResto.left(iCorte).toString());
    sResto = sResto.mid(iCorte).trimmed();
  }
  lPvErros.append(sResto.toString());
}

bool TfrmImpErros::GravaArqErros(QString* psErro) const
{
  // The in-memory dataset's XML packet: one string field DES_ERRO of 132 characters.
  QByteArray baXml;
  // The packet is built whole in memory, and the file is replaced only at the end.
  QXmlStreamWriter xml(&baXml);
  xml.writeStartDocument(QStringLiteral("1.0"), true);
  xml.writeStartElement(QStringLiteral("DATAPACKET"));
  xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
  xml.writeStartElement(QStringLiteral("METADATA"));
  xml.writeStartElement(QStringLiteral("FIELDS"));
  xml.writeEmptyElement(QStringLiteral("FIELD"));
  xml.writeAttribute(QStringLiteral("attrname"), QStringLiteral("DES_ERRO"));
  xml.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("string"));
  xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(iLarguraLinha));
  // Closes FIELDS; the end element after PARAMS closes METADATA. Elements written as empty need no
  // end of their own.
  xml.writeEndElement();
  xml.writeEmptyElement(QStringLiteral("PARAMS"));
  xml.writeEndElement();
  xml.writeStartElement(QStringLiteral("ROWDATA"));
  for (const QString& sErro : lPvErros) {
    xml.writeEmptyElement(QStringLiteral("ROW"));
    xml.writeAttribute(QStringLiteral("DES_ERRO"), sErro);
  }
  // Also closes ROWDATA and DATAPACKET, still open here.
  xml.writeEndDocument();
  return SubstituiArquivo(VNomeArqErros, baXml, psErro);
}

QString TfrmImpErros::labEmpresa() const { return aplPv.NomeEmpresa(); }
QString TfrmImpErros::labRevenda() const { return aplPv.RazaoSocial(); }
QString TfrmImpErros::labUsuario() const { return aplPv.NomeUsuario(); }

bool TfrmImpErros::Imprime(QPrinter& Impressora)
{
  // Orientation and margins are set before the painter begins, so that they hold from the first
  // page and the sizes below are measured on the final layout.
  if (Orientacao == u"L")
    Impressora.setPageOrientation(QPageLayout::Landscape);
  Impressora.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);

  QPainter p;
  if (!p.begin(&Impressora))
    return false;
  const QRect rPagina = Impressora.pageLayout().paintRectPixels(Impressora.resolution());
  // The painter's origin is the corner of the printable area, hence a rectangle from 0,0 with only
  // its size taken.
  const QRect r(0, 0, rPagina.width(), rPagina.height());

  // The lines keep their 132 characters: the columns' padding widens the page's text instead.
  const TTextoColunas texto = Colunas(labCabecalho, lPvErros);
  qsizetype iColunas = std::max<qsizetype>(iLarguraLinha, texto.sCabecalho.size());
  for (const QString& sLinha : texto.lLinhas)
    iColunas = std::max(iColunas, sLinha.size());

  QFont fonte(QStringLiteral("Courier New"));
  fonte.setStyleHint(QFont::TypeWriter);
  fonte.setFixedPitch(true);
  // The widest line must fit the page width.
  fonte.setPointSizeF(8);
  p.setFont(fonte);
  // Tries 8 points, then half a point less each time, with 4 as the floor. The width is that of
  // iColunas letters "M", which stands for any text in a fixed-pitch font.
  while (fonte.pointSizeF() > 4 && p.fontMetrics().horizontalAdvance(QString(iColunas, u'M')) > r.width()) {
    fonte.setPointSizeF(fonte.pointSizeF() - 0.5);
    p.setFont(fonte);
  }
  QFont negrito = fonte;
  negrito.setBold(true);
  QFont titulo = negrito;
  titulo.setPointSizeF(fonte.pointSizeF() + 3);

  const int iLinha = p.fontMetrics().height();
  // Measured for the printer, whose resolution differs from the screen's.
  const int iLinhaTitulo = QFontMetrics(titulo, &Impressora).height();
  const int iCabecalho = 3 * iLinha + 2 * iLinhaTitulo + iLinha / 2;
  const int iRodape = iLinha + iLinha / 2;
  // At least one row a page, which also keeps the next division from dividing by zero.
  const int iLinhasPagina = std::max(1, (r.height() - iCabecalho - iRodape) / iLinha);
  // Rounds up: 100 rows at 40 a page give (100 + 39) / 40 = 3 pages. An empty list still prints
  // one.
  const int iPaginas = std::max<int>(1, int((lPvErros.size() + iLinhasPagina - 1) / iLinhasPagina));
  const QString sEmissao = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

  for (int iPagina = 1; iPagina <= iPaginas; ++iPagina) {
    // Beginning the painter already opened the first page.
    if (iPagina > 1)
      Impressora.newPage();
    int y = 0;
    // Draws at the current y without moving it, so a left and a right text can share a line. It
    // leaves its font set in the painter, so the detail rows set theirs again.
    auto Texto = [&](const QFont& f, int iAltura, int iAlinhamento, const QString& s) {
      p.setFont(f);
      p.drawText(QRect(0, y, r.width(), iAltura), iAlinhamento | Qt::AlignVCenter, s);
    };
    // Header band: company and issue date, dealership and page, titles, DN and the log's columns.
    Texto(negrito, iLinha, Qt::AlignLeft, labEmpresa());
    Texto(fonte, iLinha, Qt::AlignRight, QStringLiteral("Emissão: ") + sEmissao);
    y += iLinha;
    // A company of one dealership: its name once.
    if (labRevenda() != labEmpresa())
      Texto(fonte, iLinha, Qt::AlignLeft, labRevenda());
    Texto(fonte, iLinha, Qt::AlignRight, QStringLiteral("Página: %1 de %2").arg(iPagina).arg(iPaginas));
    y += iLinha;
    Texto(titulo, iLinhaTitulo, Qt::AlignHCenter, labTitulo1);
    y += iLinhaTitulo;
    Texto(titulo, iLinhaTitulo, Qt::AlignHCenter, labTitulo2);
    y += iLinhaTitulo;
    // The DN line only with a number to show.
    if (!NumeroDN.isEmpty())
      Texto(fonte, iLinha, Qt::AlignLeft, labNumeroDN());
    // Advances even without a DN, so the column header keeps its place.
    y += iLinha;
    // The column header in the lines' own font and place: each title over its column.
    Texto(fonte, iLinha, Qt::AlignLeft, texto.sCabecalho);
    y += iLinha + iLinha / 4;
    p.drawLine(0, y, r.width(), y);
    y += iLinha / 4;

    // Detail: the page's rows.
    p.setFont(fonte);
    // Page 3 at 40 rows a page starts at row 80.
    const qsizetype iPrimeira = qsizetype(iPagina - 1) * iLinhasPagina;
    for (qsizetype i = iPrimeira; i < lPvErros.size() && i < iPrimeira + iLinhasPagina; ++i) {
      p.drawText(QRect(0, y, r.width(), iLinha), Qt::AlignLeft | Qt::AlignVCenter, texto.lLinhas[i]);
      y += iLinha;
    }

    // Footer band: the user's name at the right.
    const int yRodape = r.height() - iLinha;
    // Placed from the bottom of the page, so a short last page has its footer at the same height.
    p.drawLine(0, yRodape - iLinha / 4, r.width(), yRodape - iLinha / 4);
    p.drawText(QRect(0, yRodape, r.width(), iLinha), Qt::AlignRight | Qt::AlignVCenter, labUsuario());
  }
  return p.end();
}

bool TfrmImpErros::GeraPDF(const QString& sArquivo, QString* psErro)
{
  return GravaPDF(
      sArquivo, labTitulo1, [this](QPrinter& Impressora) { return Imprime(Impressora); }, psErro);
}

void TfrmImpErros::Executa()
{
  // The listing is laid out from the rows in memory: a data file the disk refuses is told, and
  // the listing still shown.
  if (QString sErro; !GravaArqErros(&sErro))
    MensagemDlg(sErro, mtError, mbOK);
  // An empty ExibePreview skips the preview; calling it empty would throw.
  if (ExibePreview)
    ExibePreview(*this);
}
