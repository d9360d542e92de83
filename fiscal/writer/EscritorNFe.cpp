#include "fiscal/writer/EscritorNFe.h"

void AnotaErroEscrita(QString& sErroXML, const QString& sMensagem)
{
  if (!sErroXML.isEmpty()) {
    sErroXML += QChar(10);
    sErroXML += QChar(13);
  }
  sErroXML += sMensagem;
}

namespace {

// The same letters, ignoring the case of the ASCII ones (the element names of the fix-ups).
bool MesmoNomeSemCaixa(QStringView sTexto, QLatin1StringView sNome)
{
  if (sTexto.size() != sNome.size())
    return false;
  for (qsizetype i = 0; i < sTexto.size(); ++i) {
    const char16_t c = sTexto[i].unicode();
    const char16_t n = sNome[i].unicode();
    if (c != n && !(c < 128 && (c | 0x20) == (n | 0x20) && (n | 0x20) >= u'a' && (n | 0x20) <= u'z'))
      return false;
  }
  return true;
}

// A placeholder element and what takes its place.
struct TTroca
{
  QLatin1StringView sNome;
  QLatin1StringView sTroca;
};

// Every element "<name>" sConteudo "</name>" of the text whose name is one of Trocas (in any
// letter case; its content of digits and signs) becomes that name's replacement, from the left;
// true when one did. Only the first sign of the content, a character the text seldom holds, is
// searched for in the whole text; the rest is compared where it is found. Elements of different
// names never overlap ("<" opens each and follows its content), so one pass does what a pass for
// each name would.
bool TrocaElementos(QString& sXml, QLatin1StringView sConteudo, std::initializer_list<TTroca> Trocas)
{
  qsizetype iAncora = 0;
  while (iAncora < sConteudo.size() && sConteudo[iAncora] >= u'0' && sConteudo[iAncora] <= u'9')
    ++iAncora;
  if (iAncora == sConteudo.size())
    iAncora = 0;
  const QChar cAncora = sConteudo[iAncora];
  const QStringView sTexto(sXml);
  QString sNovo;
  qsizetype iCopiado = 0;
  for (qsizetype i = sTexto.indexOf(cAncora); i >= 0; i = sTexto.indexOf(cAncora, i + 1)) {
    // "<" name ">" content "</" name ">", the content starting at iConteudo.
    const qsizetype iConteudo = i - iAncora;
    const qsizetype iFechamento = iConteudo + sConteudo.size();
    if (iConteudo < 1 || iFechamento + 2 > sTexto.size() || sTexto[iConteudo - 1] != u'>' ||
        sTexto[iFechamento] != u'<' || sTexto[iFechamento + 1] != u'/' ||
        sTexto.mid(iConteudo, sConteudo.size()) != sConteudo)
      continue;
    for (const TTroca& Troca : Trocas) {
      const qsizetype nNome = Troca.sNome.size();
      const qsizetype iInicio = iConteudo - nNome - 2;
      const qsizetype iFim = iFechamento + nNome + 3;
      if (iInicio < iCopiado || iFim > sTexto.size() || sTexto[iInicio] != u'<' || sTexto[iFim - 1] != u'>' ||
          !MesmoNomeSemCaixa(sTexto.mid(iInicio + 1, nNome), Troca.sNome) ||
          !MesmoNomeSemCaixa(sTexto.mid(iFechamento + 2, nNome), Troca.sNome))
        continue;
      if (sNovo.isNull())
        sNovo.reserve(sXml.size());
      sNovo += sTexto.mid(iCopiado, iInicio - iCopiado);
      sNovo += Troca.sTroca;
      iCopiado = iFim;
      i = iFim - 1;
      break;
    }
  }
  if (sNovo.isNull())
    return false;
  sNovo += sTexto.mid(iCopiado);
  sXml = std::move(sNovo);
  return true;
}

} // namespace

void AplicaCorrecoesTexto(QString& sXml, const QString& sTpEmis, const QString& sHoraContingencia)
{
  static constexpr QLatin1StringView sHifen("-");
  static constexpr TTroca IE{QLatin1StringView("IE"), QLatin1StringView("<IE></IE>")};
  static constexpr TTroca CEAN{QLatin1StringView("cEAN"), QLatin1StringView("<cEAN></cEAN>")};
  static constexpr TTroca CEANTrib{QLatin1StringView("cEANTrib"), QLatin1StringView("<cEANTrib></cEANTrib>")};
  static constexpr TTroca PMVAST{QLatin1StringView("pMVAST"), QLatin1StringView()};
  static constexpr TTroca CNPJ{QLatin1StringView("CNPJ"), QLatin1StringView("<CNPJ></CNPJ>")};
  // The placeholders are replaced in their order: IE, cEAN, cEANTrib, pMVAST, CNPJ. A pMVAST
  // dropped from between the tags of a placeholder leaves one more of them, which only the CNPJ
  // after it takes in; a text without such a pMVAST has its four placeholders replaced in one pass.
  QString sSemPMVAST = sXml;
  if (!TrocaElementos(sSemPMVAST, QLatin1StringView("0.00"), {PMVAST})) {
    TrocaElementos(sXml, sHifen, {IE, CEAN, CEANTrib, CNPJ});
  } else {
    TrocaElementos(sXml, sHifen, {IE, CEAN, CEANTrib});
    TrocaElementos(sXml, QLatin1StringView("0.00"), {PMVAST});
    TrocaElementos(sXml, sHifen, {CNPJ});
  }

  static const QStringList Contingencias = {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6"),
                                            QStringLiteral("7")};
  if (!Contingencias.contains(sTpEmis) || sXml.contains(QLatin1StringView("<dhCont>"), Qt::CaseInsensitive))
    return;
  const QString sJustificativa =
      QStringLiteral("<xJust>") + QLatin1StringView(sJustificativaContingencia) + QStringLiteral("</xJust>");
  sXml.replace(sJustificativa,
               QStringLiteral("<dhCont>") + sHoraContingencia + QStringLiteral("</dhCont>") + sJustificativa,
               Qt::CaseInsensitive);
}

QString UnidadeTributavelExportacao(TNFeSerializer& Serializer, const QString& sCFOP, const QString& sNCM,
                                    const QString& sPadrao)
{
  if (sCFOP.isEmpty())
    return sPadrao;
  const QHash<QString, QString>& Tabela = Serializer.NT2016001();
  if (Tabela.isEmpty())
    return sPadrao;
  static const QString sExportacoes = QStringLiteral("1501;2501;5501;5502;5504;5505;6501;6502;6504;6505;7***");
  const bool bExportacao =
      sExportacoes.contains(sCFOP) || sExportacoes.contains(sCFOP.left(1) + QLatin1StringView("***"));
  QString sUnidade;
  if (bExportacao)
    sUnidade = Tabela.value(sNCM);
  return sUnidade.isEmpty() ? sPadrao : sUnidade;
}

QString TextoEscrito(const TXMLNode& No, std::initializer_list<const char*> Caminho)
{
  TXMLNode Atual = No;
  for (const char* sTag : Caminho) {
    Atual = Atual.FindChild(sTag);
    if (Atual.IsNull())
      return {};
  }
  return Atual.Text();
}

int InteiroDoTexto(const QString& sTexto)
{
  QStringView s(sTexto);
  while (!s.isEmpty() && s.front() == u' ')
    s = s.mid(1);
  bool bOk = false;
  const int nValor = s.toInt(&bOk);
  if (!bOk || s.isEmpty() || s.back() == u' ')
    throw EEscritorNFe(QStringLiteral("'%1' is not a valid integer value").arg(sTexto));
  return nValor;
}
