// Partner web pages: the F&I platform's proposal, monitoring and dispatcher pages and the bank's
// lead and cross-sell pages, opened in the browser with the dealership's data in the address.
// The partner addresses are dealership settings; only http and https addresses are opened, the
// values are URL-encoded and the user's role comes from the user code alone.
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

// The configured address without a parameter of that name (any case): the page must not find
// a value there that the program sets itself.
QString SemParametro(const QString& sEndereco, const QString& sNome)
{
  // Rebuilds the address only when the parameter is really there. An address without a query, or
  // without that name in it, goes back exactly as it was typed, so parsing does not change its
  // encoding.
  QUrl url(sEndereco);
  if (!url.hasQuery())
    return sEndereco;
  QUrlQuery consulta(url);
  bool bRemoveu = false;
  // queryItems returns its own list, so removing from consulta inside the loop does not disturb
  // the iteration. The loop goes on after a match because the same name may appear in several
  // spellings, such as "usuario" and "USUARIO", and each spelling is removed separately.
  for (const auto& [sChave, sValor] : consulta.queryItems(QUrl::FullyEncoded))
    if (sChave.compare(sNome, Qt::CaseInsensitive) == 0) {
      consulta.removeAllQueryItems(sChave);
      bRemoveu = true;
    }
  if (!bRemoveu)
    return sEndereco;
  url.setQuery(consulta);
  return url.toString(QUrl::FullyEncoded);
}

} // namespace

// The address counts only while USA_INTEGRACAO_AVONALE is exactly "S" once trimmed. One stored
// with the flag off comes back empty, which the caller treats like an address never filled in.
QString TGeralParceiros::BuscaURLAvonale(int pfEmpresa, int pfRevenda)
{
  const TResultadoConsulta Parametro = pPvConexao->ConsultaTolerante(
      QStringLiteral("select USA_INTEGRACAO_AVONALE, URL_AVONALE from VEI_PARAMETRO  where EMPRESA = :Empresa   and "
                     "REVENDA = :Revenda"),
      {{QStringLiteral("Empresa"), pfEmpresa}, {QStringLiteral("Revenda"), pfRevenda}});
  if (Parametro.Texto(0, QStringLiteral("USA_INTEGRACAO_AVONALE")).trimmed() != u"S")
    return QString();
  return Parametro.Texto(0, QStringLiteral("URL_AVONALE")).trimmed();
}

// Cross-sell has no column of its own: it shares the lead address, and
// IntegracaoItauPainelDeControle swaps the page name in it. A change to WS_CAPTURA_LEADS_ITAU
// therefore affects both pages.
QString TGeralParceiros::BuscaURLCrossSellItau(int pfEmpresa, int pfRevenda)
{
  return BuscaURLLeadsItau(pfEmpresa, pfRevenda);
}

QString TGeralParceiros::BuscaURLLeadsItau(int pfEmpresa, int pfRevenda)
{
  const TResultadoConsulta Revenda = pPvConexao->ConsultaTolerante(
      QStringLiteral(
          "select WS_CAPTURA_LEADS_ITAU from GER_REVENDA  where EMPRESA = :Empresa   and REVENDA = :Revenda"),
      {{QStringLiteral("Empresa"), pfEmpresa}, {QStringLiteral("Revenda"), pfRevenda}});
  return Revenda.Texto(0, QStringLiteral("WS_CAPTURA_LEADS_ITAU")).trimmed();
}

// The CPF travels as a number, so its leading zeros are lost here and callers must pad it back to
// 11 digits. A seller without a row gives 0, which callers read as "no CPF".
double TGeralParceiros::BuscaCpfVendedor(int pfEmpresa, int pfRevenda, int pfVendedor)
{
  const auto linha = pPvServidor->PrimeiraLinha(
      QStringLiteral("select CPF from FAT_VENDEDOR where EMPRESA = :P1 and REVENDA = :P2 and VENDEDOR = :P3"),
      {pfEmpresa, pfRevenda, pfVendedor});
  return linha ? linha->at(0).toDouble() : 0;
}

// Checks run in a fixed order: configured address, values the kind needs, then the form of the
// address. The first failure sets pfMensagem and returns false before any browser starts.
// pfMensagem is emptied on entry, so a text left by an earlier call cannot be taken for this
// one's.
bool TGeralParceiros::IntegracaoFIAvonale(const QString& pfTipo, const QString& pfCnpjLoja, int pfVendedor,
                                          int pfEmpresa, int pfRevenda, int pfProposta, bool /*pfMonitoracao*/,
                                          QString& pfMensagem)
{
  pfMensagem.clear();
  const QString sBase = BuscaURLAvonale(pfEmpresa, pfRevenda);
  if (sBase.isEmpty()) {
    pfMensagem = QStringLiteral("URL não informada. Verifique os parâmetros de veículos aba <F&&I Avonale>.");
    return false;
  }
  const double dCpf = BuscaCpfVendedor(pfEmpresa, pfRevenda, pfVendedor);
  const bool bSemCpf = dCpf <= 0;
  // Pads with zeros to 11 digits: 1234567890 becomes "01234567890". A double holds integers of
  // this size exactly, so the cast to qint64 loses nothing. With no CPF this gives a string of
  // zeros, which is why each kind tests bSemCpf before using it.
  const QString sCpf = QStringLiteral("%1").arg(qint64(dCpf), 11, 10, QLatin1Char('0'));
  const QString sLoja = QStringLiteral(",cpf=") + sCpf + QStringLiteral(",CnpjLoja=") + ValorUrl(pfCnpjLoja);
  const QString sSemDados = QStringLiteral("Cnpj da loja ou Cpf do vendedor não informado.");

  QString sParametros;
  if (pfTipo == u"I") {
    // Only kind "I" depends on an existing proposal, so 0 is refused here, while kind "S" sends
    // "Proposta=0" on purpose.
    if (pfProposta == 0 || bSemCpf || pfCnpjLoja.isEmpty()) {
      pfMensagem = QStringLiteral("Proposta, Cnpj da loja ou Cpf do vendedor não informado.");
      return false;
    }
    // The parts are joined by commas, not "&": proposal 15 gives
    // "Proposta=15,cpf=01234567890,CnpjLoja=" followed by the encoded CNPJ.
    sParametros = QStringLiteral("Proposta=") + QString::number(pfProposta) + sLoja;
  } else if (pfTipo == u"S" || pfTipo == u"M" || pfTipo == u"OD" || pfTipo == u"MD") {
    if (bSemCpf || pfCnpjLoja.isEmpty()) {
      pfMensagem = sSemDados;
      return false;
    }
    // These four kinds need the same two values and differ only in the first parameter. The last
    // branch stands for "MD", so a kind added to the condition above needs its own case here or it
    // would open the dispatcher monitoring page.
    const QString sInicio = pfTipo == u"S"    ? QStringLiteral("Proposta=0")
                            : pfTipo == u"M"  ? QStringLiteral("monitoracao=true")
                            : pfTipo == u"OD" ? QStringLiteral("novodespachante=true")
                                              : QStringLiteral("despachantemonitoracao=true");
    sParametros = sInicio + sLoja;
  } else {
    // An unknown kind is not an error: it returns true with an empty message and opens no page.
    return true;
  }
  if (!EnderecoWeb(sBase)) {
    pfMensagem = QStringLiteral("URL inválida. Verifique os parâmetros de veículos aba <F&&I Avonale>.");
    return false;
  }
  // Navega tells the user itself when no browser starts, so its result is not passed on. True from
  // this method means that the checks passed.
  Navega(QString(), {sBase + QStringLiteral("/IntegracaoDMS.aspx?ReturnUrl=IntegracaoDMSInciarIntegracaoForm.aspx?") +
                     sParametros});
  return true;
}

// Builds the dashboard address from the lead address by changing the page name and adding the
// dealership's CNPJ and the user's role. False with pfMensagem when the address is empty or is not
// a web one.
bool TGeralParceiros::IntegracaoItauPainelDeControle(int pfEmpresa, int pfRevenda, int pfUsuario, QString& pfMensagem)
{
  pfMensagem.clear();
  const QString sBase = BuscaURLCrossSellItau(pfEmpresa, pfRevenda);
  const QString sUrlNaoInformada = QStringLiteral("URL não informada. Verifique no cadastro de empresas/revendas aba "
                                                  "<iCarros/Itaú> campo \"URL Captura de Leads\".");
  if (sBase.isEmpty()) {
    pfMensagem = sUrlNaoInformada;
    return false;
  }
  const QString sCnpj = ValorUrl(pPvAplicacao->CNPJ());
  // Lower case first, so that the page name is found however it was typed: "Captura-Lead.html"
  // becomes "dashboard-cross.html". The rest of the configured address is lowered with it. A role
  // already present in the setting is dropped before the program adds its own: MASTER for user
  // code 0, GERENTE for any other.
  const QString sEndereco =
      SemParametro(sBase.toLower().replace(QStringLiteral("captura-lead.html"), QStringLiteral("dashboard-cross.html")),
                   QStringLiteral("Usuario")) +
      QStringLiteral("?&CNPJPDV=") + sCnpj + QStringLiteral("&CNPJCORBAN=") + sCnpj + QStringLiteral("&Usuario=") +
      (pfUsuario == 0 ? QStringLiteral("MASTER") : QStringLiteral("GERENTE"));
  if (!EnderecoWeb(sBase)) {
    pfMensagem = QStringLiteral("URL inválida. Verifique no cadastro de empresas/revendas aba <iCarros/Itaú> campo "
                                "\"URL Captura de Leads\".");
    return false;
  }
  Navega(QString(), {sEndereco});
  return true;
}

// Works without feedback: with no usable address it returns and the caller is not told. Otherwise
// the address grows parameter by parameter, in the order of the calls below.
void TGeralParceiros::IndiqueItau(int pfEmpresa, int pfRevenda, const QString& pfDMS, const QString& pfIndicadorVenda,
                                  const QString& pfMomentoAtendimento, const QString& pfCNPJPDV,
                                  const QString& pfCNPJCORBAN, const QString& pfRazaoSocial, const QString& pfFantasia,
                                  const QString& pfMunicipio, const QString& pfUF, double pfCPF, const QString& pfNome,
                                  const QString& pfTelefone, const QString& pfEmail, const QDate& pfDataNascimento,
                                  const QDate& pfDataRenovacaoSeguro, const QString& /*pfPossuiSeguro*/, int pfAno,
                                  const QString& pfMarca, const QString& pfModelo, const QString& pfChassi,
                                  const QString& pfPlaca)
{
  const QString sBase = BuscaURLLeadsItau(pfEmpresa, pfRevenda);
  if (sBase.isEmpty() || !EnderecoWeb(sBase))
    return;
  QString sEndereco = sBase;
  // Captures sEndereco by reference, so each call extends the same address. An empty value leaves
  // out the parameter name too, rather than sending it blank.
  const auto texto = [&sEndereco](const char* sParametro, const QString& sValor) {
    if (!sValor.isEmpty())
      sEndereco += QLatin1String(sParametro) + ValorUrl(sValor);
  };
  // A null QDate is not valid, and 30/12/1899 is day zero of Delphi dates, meaning "not filled
  // in". Both leave the parameter out; 5 March 1980 is passed on as "05/03/1980".
  const auto data = [&texto](const char* sParametro, const QDate& dValor) {
    if (dValor.isValid() && dValor > QDate(1899, 12, 30))
      texto(sParametro, dValor.toString(QStringLiteral("dd/MM/yyyy")));
  };
  texto("?DMS=", pfDMS);
  texto("&IndicadorVenda=", pfIndicadorVenda);
  texto("&MomentoAtendimento=", pfMomentoAtendimento);
  texto("&CNPJPDV=", pfCNPJPDV);
  texto("&CNPJCORBAN=", pfCNPJCORBAN);
  texto("&RazaoSocial=", pfRazaoSocial);
  texto("&Fantasia=", pfFantasia);
  texto("&Municipio=", pfMunicipio);
  texto("&UF=", pfUF);
  // Tested as a number before formatting, since 0 would turn into eleven zeros, a text that is not
  // empty and would be sent.
  if (pfCPF > 0)
    texto("&CPF=", QStringLiteral("%1").arg(qint64(pfCPF), 11, 10, QLatin1Char('0')));
  texto("&Nome=", pfNome);
  texto("&Telefone=", pfTelefone);
  texto("&Email=", pfEmail);
  data("&DataNascimento=", pfDataNascimento);
  data("&DataRenovacaoSeguro=", pfDataRenovacaoSeguro);
  texto("&Chassi=", pfChassi);
  texto("&Placa=", pfPlaca);
  texto("&Marca=", pfMarca);
  texto("&Modelo=", pfModelo);
  // Same reason as the CPF: a year of 0 would otherwise go out as "0000".
  if (pfAno > 0)
    texto("&Ano=", QStringLiteral("%1").arg(pfAno, 4, 10, QLatin1Char('0')));
  Navega(QString(), {sEndereco});
}
