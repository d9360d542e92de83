#include "updater/ListagemLog.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"

#include <QAction>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QToolBar>
#include <QXmlStreamWriter>

TfrmImpErros::TfrmImpErros(TAplicacao& apl, QObject* pOwner)
    : QObject(pOwner), sPastaDados(QCoreApplication::applicationDirPath()), aplPv(apl)
{
  ExibePreview = [](TfrmImpErros& frm) {
    QPrinter impressora(QPrinter::HighResolution);
    frm.CriaPreview(impressora)->exec();
  };
}

std::unique_ptr<QPrintPreviewDialog> TfrmImpErros::CriaPreview(QPrinter& Impressora)
{
  auto preview = std::make_unique<QPrintPreviewDialog>(&Impressora);
  preview->setWindowTitle(labTitulo1);
  connect(preview.get(), &QPrintPreviewDialog::paintRequested, preview.get(), [this](QPrinter* p) { Imprime(*p); });
  // Saved straight to a PDF document, as the suite's report previews do.
  if (auto* barra = preview->findChild<QToolBar*>()) {
    QAction* salvar = barra->addAction(QStringLiteral("Salvar PDF"));
    salvar->setObjectName(QString::fromLatin1(AcaoSalvarPDF));
    salvar->setToolTip(QStringLiteral("Salvar a listagem como documento PDF"));
    connect(salvar, &QAction::triggered, preview.get(), [this] {
      TPedidoArquivo pedido;
      pedido.Modo = TPedidoArquivo::Salvar;
      pedido.sTitulo = QStringLiteral("Salvar PDF");
      pedido.sFiltro = QStringLiteral("Documento PDF|*.pdf");
      pedido.sExtensaoPadrao = QStringLiteral("pdf");
      pedido.sArquivo = QStringLiteral("AtualizaDadosXMLEntradaNota.pdf");
      QString sArquivo;
      if (ServicoDialogo().EscolheArquivo(pedido, sArquivo) && !GeraPDF(sArquivo))
        MensagemDlg(QStringLiteral("Não foi possível gravar o arquivo [%1].").arg(sArquivo), mtError, mbOK);
    });
  }
  return preview;
}

void TfrmImpErros::CriaArqErros()
{
  VNomeArqErros =
      QDir(sPastaDados).filePath(QStringLiteral("TMP") + QString::number(aplPv.Usuario()) + QStringLiteral(".XML"));
  QFile::remove(VNomeArqErros);
  lPvErros.clear();
}

void TfrmImpErros::AdicionaErro(const QString& sLinha) { lPvErros.append(sLinha.left(iLarguraLinha)); }

bool TfrmImpErros::GravaArqErros() const
{
  // The in-memory dataset's XML packet: one string field DES_ERRO of 132 characters.
  QSaveFile arq(VNomeArqErros);
  if (!arq.open(QIODevice::WriteOnly))
    return false;
  QXmlStreamWriter xml(&arq);
  xml.writeStartDocument(QStringLiteral("1.0"), true);
  xml.writeStartElement(QStringLiteral("DATAPACKET"));
  xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
  xml.writeStartElement(QStringLiteral("METADATA"));
  xml.writeStartElement(QStringLiteral("FIELDS"));
  xml.writeEmptyElement(QStringLiteral("FIELD"));
  xml.writeAttribute(QStringLiteral("attrname"), QStringLiteral("DES_ERRO"));
  xml.writeAttribute(QStringLiteral("fieldtype"), QStringLiteral("string"));
  xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(iLarguraLinha));
  xml.writeEndElement();
  xml.writeEmptyElement(QStringLiteral("PARAMS"));
  xml.writeEndElement();
  xml.writeStartElement(QStringLiteral("ROWDATA"));
  for (const QString& sErro : lPvErros) {
    xml.writeEmptyElement(QStringLiteral("ROW"));
    xml.writeAttribute(QStringLiteral("DES_ERRO"), sErro);
  }
  xml.writeEndDocument();
  return !xml.hasError() && arq.commit();
}

QString TfrmImpErros::labEmpresa() const { return aplPv.NomeEmpresa(); }
QString TfrmImpErros::labRevenda() const { return aplPv.RazaoSocial(); }
QString TfrmImpErros::labUsuario() const { return aplPv.NomeUsuario(); }

bool TfrmImpErros::Imprime(QPrinter& Impressora)
{
  if (Orientacao == u"L")
    Impressora.setPageOrientation(QPageLayout::Landscape);
  Impressora.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);

  QPainter p;
  if (!p.begin(&Impressora))
    return false;
  const QRect rPagina = Impressora.pageLayout().paintRectPixels(Impressora.resolution());
  const QRect r(0, 0, rPagina.width(), rPagina.height());

  QFont fonte(QStringLiteral("Courier New"));
  fonte.setStyleHint(QFont::TypeWriter);
  fonte.setFixedPitch(true);
  // The widest line must fit the page width.
  fonte.setPointSizeF(8);
  p.setFont(fonte);
  while (fonte.pointSizeF() > 4 && p.fontMetrics().horizontalAdvance(QString(iLarguraLinha, u'M')) > r.width()) {
    fonte.setPointSizeF(fonte.pointSizeF() - 0.5);
    p.setFont(fonte);
  }
  QFont negrito = fonte;
  negrito.setBold(true);
  QFont titulo = negrito;
  titulo.setPointSizeF(fonte.pointSizeF() + 3);

  const int iLinha = p.fontMetrics().height();
  const int iLinhaTitulo = QFontMetrics(titulo, &Impressora).height();
  const int iCabecalho = 3 * iLinha + 2 * iLinhaTitulo + iLinha / 2;
  const int iRodape = iLinha + iLinha / 2;
  const int iLinhasPagina = std::max(1, (r.height() - iCabecalho - iRodape) / iLinha);
  const int iPaginas = std::max<int>(1, int((lPvErros.size() + iLinhasPagina - 1) / iLinhasPagina));
  const QString sEmissao = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

  for (int iPagina = 1; iPagina <= iPaginas; ++iPagina) {
    if (iPagina > 1)
      Impressora.newPage();
    int y = 0;
    auto Texto = [&](const QFont& f, int iAltura, int iAlinhamento, const QString& s) {
      p.setFont(f);
      p.drawText(QRect(0, y, r.width(), iAltura), iAlinhamento | Qt::AlignVCenter, s);
    };
    // Header band: company and issue date, dealership and page, titles, DN and the log's columns.
    Texto(negrito, iLinha, Qt::AlignLeft, labEmpresa());
    Texto(fonte, iLinha, Qt::AlignRight, QStringLiteral("Emissão: ") + sEmissao);
    y += iLinha;
    Texto(fonte, iLinha, Qt::AlignLeft, labRevenda());
    Texto(fonte, iLinha, Qt::AlignRight, QStringLiteral("Página: ") + QString::number(iPagina));
    y += iLinha;
    Texto(titulo, iLinhaTitulo, Qt::AlignHCenter, labTitulo1);
    y += iLinhaTitulo;
    Texto(titulo, iLinhaTitulo, Qt::AlignHCenter, labTitulo2);
    y += iLinhaTitulo;
    Texto(fonte, iLinha, Qt::AlignLeft, labNumeroDN());
    y += iLinha;
    // The column header in the lines' own font and place: each title over its column.
    Texto(fonte, iLinha, Qt::AlignLeft, labCabecalho.left(iLarguraLinha));
    y += iLinha + iLinha / 4;
    p.drawLine(0, y, r.width(), y);
    y += iLinha / 4;

    // Detail: the page's rows.
    p.setFont(fonte);
    const qsizetype iPrimeira = qsizetype(iPagina - 1) * iLinhasPagina;
    for (qsizetype i = iPrimeira; i < lPvErros.size() && i < iPrimeira + iLinhasPagina; ++i) {
      p.drawText(QRect(0, y, r.width(), iLinha), Qt::AlignLeft | Qt::AlignVCenter, lPvErros[i]);
      y += iLinha;
    }

    // Footer band: the user's name at the right.
    const int yRodape = r.height() - iLinha;
    p.drawLine(0, yRodape - iLinha / 4, r.width(), yRodape - iLinha / 4);
    p.drawText(QRect(0, yRodape, r.width(), iLinha), Qt::AlignRight | Qt::AlignVCenter, labUsuario());
  }
  return p.end();
}

bool TfrmImpErros::GeraPDF(const QString& sArquivo)
{
  QPrinter impressora(QPrinter::HighResolution);
  impressora.setOutputFormat(QPrinter::PdfFormat);
  impressora.setOutputFileName(sArquivo);
  impressora.setPageSize(QPageSize(QPageSize::A4));
  impressora.setDocName(labTitulo1);
  return Imprime(impressora);
}

void TfrmImpErros::Executa()
{
  GravaArqErros();
  if (ExibePreview)
    ExibePreview(*this);
}
