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
// content of digits and signs) becomes sTroca, from the left. Only the first sign of the content,
// a character the text seldom holds, is searched for in the whole text; the rest is compared
// where it is found.
void TrocaElemento(QString& sXml, QLatin1StringView sNome, QLatin1StringView sConteudo, QLatin1StringView sTroca)
{
  qsizetype iAncora = 0;
  while (iAncora < sConteudo.size() && sConteudo[iAncora] >= u'0' && sConteudo[iAncora] <= u'9')
    ++iAncora;
  if (iAncora == sConteudo.size())
    iAncora = 0;
  const QChar cAncora = sConteudo[iAncora];
  const qsizetype nNome = sNome.size();
  const QStringView sTexto(sXml);
  QString sNovo;
  qsizetype iCopiado = 0;
  for (qsizetype i = sTexto.indexOf(cAncora); i >= 0; i = sTexto.indexOf(cAncora, i + 1)) {
    // "<" name ">" content "</" name ">", the content starting at iConteudo.
    const qsizetype iConteudo = i - iAncora;
    const qsizetype iInicio = iConteudo - nNome - 2;
    const qsizetype iFechamento = iConteudo + sConteudo.size();
    const qsizetype iFim = iFechamento + nNome + 3;
    if (iInicio < iCopiado || iFim > sTexto.size() || sTexto[iInicio] != u'<' || sTexto[iConteudo - 1] != u'>' ||
        sTexto.mid(iConteudo, sConteudo.size()) != sConteudo || sTexto[iFechamento] != u'<' ||
        sTexto[iFechamento + 1] != u'/' || sTexto[iFim - 1] != u'>' ||
        !MesmoNomeSemCaixa(sTexto.mid(iInicio + 1, nNome), sNome) ||
        !MesmoNomeSemCaixa(sTexto.mid(iFechamento + 2, nNome), sNome))
      continue;
    if (sNovo.isNull())
      sNovo.reserve(sXml.size());
    sNovo += sTexto.mid(iCopiado, iInicio - iCopiado);
    sNovo += sTroca;
    iCopiado = iFim;
    i = iFim - 1;
  }
  if (sNovo.isNull())
    return;
  sNovo += sTexto.mid(iCopiado);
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
