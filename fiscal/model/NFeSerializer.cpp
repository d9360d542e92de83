#include "fiscal/model/NFeSerializer.h"

#include "app/Processo.h"
#include "app/Texto.h"
#include "fiscal/model/LeitorNFe400.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <array>

namespace {
// Larger texts are refused: an authorised NF-e stays far below this.
constexpr qsizetype nTamanhoMaximoXML = 16 * 1024 * 1024;

struct TLayout
{
  TLeitorNFe Leitor = nullptr;
  TEscritorNFe Escritor = nullptr;
};

std::array<TLayout, tv400 + 1>& Layouts()
{
  static std::array<TLayout, tv400 + 1> Tabela = [] {
    std::array<TLayout, tv400 + 1> t{};
    t[tv400].Leitor = &LeXML400;
    return t;
  }();
  return Tabela;
}
} // namespace

TNFeSerializer::TNFeSerializer() = default;

const QHash<QString, QString>& TNFeSerializer::NT2016001()
{
  // The program's folder does not change while it runs.
  static const QString sArquivo = QFileInfo(NomeModulo()).absolutePath() + QStringLiteral("/NT2016-001.csv");
  if (!bPvTabelaCarregada)
    CarregaTabelaNT2016001(sArquivo);
  return NT2016001Pv;
}

void TNFeSerializer::RegistraLeitor(TVersao Versao, TLeitorNFe Leitor) { Layouts()[Versao].Leitor = Leitor; }

void TNFeSerializer::RegistraEscritor(TVersao Versao, TEscritorNFe Escritor) { Layouts()[Versao].Escritor = Escritor; }

void TNFeSerializer::CarregaTabelaNT2016001(const QString& sArquivo)
{
  bPvTabelaCarregada = true;
  NT2016001Pv.clear();
  QFile Arquivo(sArquivo);
  if (!Arquivo.open(QIODevice::ReadOnly))
    return;
  const QByteArray baConteudo = Arquivo.readAll();
  // UTF-8 when it is valid UTF-8, else the Windows 8-bit text the table is usually saved in.
  QStringDecoder Utf8(QStringDecoder::Utf8);
  QString sConteudo = Utf8(baConteudo);
  if (Utf8.hasError())
    sConteudo = QString::fromLatin1(baConteudo);

  const QList<QStringView> lLinhas = QStringView(sConteudo).split(QLatin1Char('\n'));
  for (qsizetype i = 1; i < lLinhas.size(); ++i) {
    QStringView sLinha = lLinhas[i];
    if (sLinha.endsWith(QLatin1Char('\r')))
      sLinha.chop(1);
    const QList<QStringView> lCampos = sLinha.split(QLatin1Char(';'));
    if (lCampos.size() == 2)
      NT2016001Pv.insert(lCampos[0].toString(), lCampos[1].toString());
  }
}

bool TNFeSerializer::XMLToNota(const QString& Xml, TNotaFiscalEletronica& Nota, QString& Erro)
{
  FErroXML.clear();
  TContextoNFe Contexto{Nota, FXMLDoc, FErroXML, FXML, *this};

  // The layout is told by the first NFe element of the text; a text above the cap is not read.
  const bool bTamanhoAceito = Xml.size() <= nTamanhoMaximoXML;
  const QString sNFe = bTamanhoAceito ? ExtraiTagXML(Xml, QStringLiteral("NFe"), true) : QString();
  TVersao Layout = tv200;
  if (sNFe.contains(QLatin1String("versao=\"3.10\"")))
    Layout = tv310;
  else if (sNFe.contains(QLatin1String("versao=\"4.00\"")))
    Layout = tv400;

  const TLeitorNFe Leitor = Layouts()[Layout].Leitor;
  if (bTamanhoAceito && Leitor)
    Leitor(Xml, Contexto);
  else {
    // No reader for this layout here: the document keeps its layout and the read fails.
    Nota.SetVersao(Layout);
    FErroXML = QString::fromLatin1(sErroMontarNota);
  }

  if (sNFe.contains(QLatin1String("versao=\"1.10\"")))
    Nota.SetVersao(tv110);
  // A key field holding a non-digit leaves the document without a key: the read failed.
  if (!Nota.GeraChave())
    FErroXML = QString::fromLatin1(sErroMontarNota);

  Erro = FErroXML;
  return !FErroXML.isEmpty();
}

bool TNFeSerializer::NotaToXML(TNotaFiscalEletronica& Nota, QString& Xml, QString& Erro)
{
  FErroXML.clear();
  FXML.clear();
  TContextoNFe Contexto{Nota, FXMLDoc, FErroXML, FXML, *this};
  const TEscritorNFe Escritor = Layouts()[Nota.Versao()].Escritor;
  const bool bOk = Escritor && Escritor(Contexto);
  Erro = FErroXML;
  Xml = FXML;
  return bOk;
}

bool XMLParaNota(const QString& Xml, TNotaFiscalEletronica& Nota, QString& Erro)
{
  TNFeSerializer Serializer;
  return Serializer.XMLToNota(Xml, Nota, Erro);
}
