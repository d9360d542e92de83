#include "fiscal/writer/EscritorNFe.h"

void AnotaErroEscrita(QString& sErroXML, const QString& sMensagem)
{
  sErroXML += QChar(10);
  sErroXML += QChar(13);
  sErroXML += sMensagem;
}

void AplicaCorrecoesTexto(QString& sXml, const QString& sTpEmis, const QString& sHoraContingencia)
{
  static const struct
  {
    QLatin1StringView sProcura;
    QLatin1StringView sTroca;
  } Correcoes[] = {
      {QLatin1StringView("<IE>-</IE>"), QLatin1StringView("<IE></IE>")},
      {QLatin1StringView("<cEAN>-</cEAN>"), QLatin1StringView("<cEAN></cEAN>")},
      {QLatin1StringView("<cEANTrib>-</cEANTrib>"), QLatin1StringView("<cEANTrib></cEANTrib>")},
      {QLatin1StringView("<pMVAST>0.00</pMVAST>"), QLatin1StringView()},
      {QLatin1StringView("<CNPJ>-</CNPJ>"), QLatin1StringView("<CNPJ></CNPJ>")},
  };
  for (const auto& Correcao : Correcoes)
    sXml.replace(Correcao.sProcura, Correcao.sTroca, Qt::CaseInsensitive);

  static const QStringList Contingencias = {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6"),
                                            QStringLiteral("7")};
  if (sXml.contains(QLatin1StringView("<dhCont>"), Qt::CaseInsensitive) || !Contingencias.contains(sTpEmis))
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
