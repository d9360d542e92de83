#include "fiscal/writer/EscritorNFe.h"

void AnotaErroEscrita(QString& sErroXML, const QString& sMensagem)
{
  sErroXML += QChar(10);
  sErroXML += QChar(13);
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

// Every element "<sNome>" sConteudo "</sNome>" of the text (its names in any letter case, its
// content without letters) becomes sTroca, from the left. Only the content and the closing "</"
// are searched for in the whole text, a few characters that the text seldom holds; the names are
// compared at the places found.
void TrocaElemento(QString& sXml, QLatin1StringView sNome, QLatin1StringView sConteudo, QLatin1StringView sTroca)
{
  const QString sMarca = QLatin1Char('>') + sConteudo + QLatin1StringView("</");
  const qsizetype nNome = sNome.size();
  QString sNovo;
  qsizetype iCopiado = 0;
  for (qsizetype i = sXml.indexOf(sMarca); i >= 0; i = sXml.indexOf(sMarca, i + 1)) {
    const qsizetype iInicio = i - nNome - 1;
    const qsizetype iNomeFim = i + sMarca.size();
    const qsizetype iFim = iNomeFim + nNome + 1;
    if (iInicio < iCopiado || iFim > sXml.size() || sXml[iInicio] != u'<' || sXml[iFim - 1] != u'>' ||
        !MesmoNomeSemCaixa(QStringView(sXml).mid(iInicio + 1, nNome), sNome) ||
        !MesmoNomeSemCaixa(QStringView(sXml).mid(iNomeFim, nNome), sNome))
      continue;
    if (sNovo.isNull())
      sNovo.reserve(sXml.size());
    sNovo += QStringView(sXml).mid(iCopiado, iInicio - iCopiado);
    sNovo += sTroca;
    iCopiado = iFim;
    i = iFim - 1;
  }
  if (sNovo.isNull())
    return;
  sNovo += QStringView(sXml).mid(iCopiado);
  sXml = std::move(sNovo);
}

} // namespace

void AplicaCorrecoesTexto(QString& sXml, const QString& sTpEmis, const QString& sHoraContingencia)
{
  static const struct
  {
    QLatin1StringView sNome;
    QLatin1StringView sConteudo;
    QLatin1StringView sTroca;
  } Correcoes[] = {
      {QLatin1StringView("IE"), QLatin1StringView("-"), QLatin1StringView("<IE></IE>")},
      {QLatin1StringView("cEAN"), QLatin1StringView("-"), QLatin1StringView("<cEAN></cEAN>")},
      {QLatin1StringView("cEANTrib"), QLatin1StringView("-"), QLatin1StringView("<cEANTrib></cEANTrib>")},
      {QLatin1StringView("pMVAST"), QLatin1StringView("0.00"), QLatin1StringView()},
      {QLatin1StringView("CNPJ"), QLatin1StringView("-"), QLatin1StringView("<CNPJ></CNPJ>")},
  };
  for (const auto& Correcao : Correcoes)
    TrocaElemento(sXml, Correcao.sNome, Correcao.sConteudo, Correcao.sTroca);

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
