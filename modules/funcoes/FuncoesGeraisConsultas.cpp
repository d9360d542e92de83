// Lookups of the client half: the texts behind the company, dealership and brand pickers,
// the brand-programme switches of the current dealership, small lookups and two date
// computations.
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Aplicacao.h"
#include "app/Arredonda.h"
#include "app/Datas.h"
#include "app/Dialogos.h"
#include "app/FiltrosSql.h"
#include "app/Texto.h"
#include "modules/geral/Geral.h"

#include <cmath>
#include <stdexcept>

namespace {

// Group size handed to MontaFiltroLista for the brand list; only the "N" path of
// BuscaRevendaMarcaUsuario uses it.
constexpr int iMarcasPorGrupo = 995;

// The user's menu rows joined to the dealerships (aliases GMU and GR), with room for more joins.
QString JuncaoMenuUsuario(const QString& sJuncoes, int PMenu, int PUsuario)
{
  // sJuncoes lands between the dealership join and the where, so it may hold only join clauses and
  // must start with a space. The text ends inside the where: callers append further conditions
  // with " and ..." before their order by. The arg calls bind to the last literal alone, so
  // sJuncoes is not scanned for placeholders.
  return QStringLiteral(" from GER_USUARIO_MENU GMU"
                        " inner join GER_REVENDA GR on (GR.EMPRESA = GMU.EMPRESA and GR.REVENDA = GMU.REVENDA)") +
         sJuncoes + QStringLiteral(" where GMU.USUARIO = %1 and GMU.MENU = %2").arg(PUsuario).arg(PMenu);
}

} // namespace

// ---------------------------------------------------------------- picker texts

QString TFuncoesGeraisConsultas::BuscaEmpresaRevendaUsuario(int PMenu, int PUsuario)
{
  // The same test opens the other pickers: user 0 is settled without the group query, and a group
  // of 0 gives the full list, where PMenu plays no part.
  if (PUsuario == 0 || BuscaGrupo(PUsuario) == 0)
    return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA order by EMPRESA, REVENDA");
  return QStringLiteral("select GR.EMPRESA, GR.REVENDA, GR.NOME_FANTASIA") +
         JuncaoMenuUsuario(QString(), PMenu, PUsuario) + QStringLiteral(" order by GR.EMPRESA, GR.REVENDA");
}

QString TFuncoesGeraisConsultas::BuscaEmpresaRevendaUsuarioVendedorPadrao(int PMenu, int PUsuario)
{
  if (PUsuario == 0 || BuscaGrupo(PUsuario) == 0)
    return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA from GER_REVENDA order by EMPRESA, REVENDA");
  // The extra inner join keeps a dealership only if the same user has a GER_USUARIO_REVENDA row
  // there with VISUALIZAR_VENDEDORES = 'S'; a dealership without such a row drops out. The full
  // list above does not apply this condition.
  return QStringLiteral("select GR.EMPRESA, GR.REVENDA, GR.NOME_FANTASIA") +
         JuncaoMenuUsuario(QStringLiteral(" inner join GER_USUARIO_REVENDA GUR on (GUR.EMPRESA = GR.EMPRESA"
                                          " and GUR.REVENDA = GR.REVENDA and GUR.USUARIO = GMU.USUARIO"
                                          " and GUR.VISUALIZAR_VENDEDORES = 'S')"),
                           PMenu, PUsuario) +
         QStringLiteral(" order by GR.EMPRESA, GR.REVENDA");
}

QString TFuncoesGeraisConsultas::BuscaRevendaUsuario(int PMenu, int PUsuario)
{
  // Both texts are limited to the application's current company, which is why REVENDA alone is
  // enough to identify a row.
  const int iEmpresa = pPvAplicacao->Empresa();
  if (PUsuario == 0 || BuscaGrupo(PUsuario) == 0)
    return QStringLiteral("select REVENDA, NOME_FANTASIA from GER_REVENDA    where EMPRESA = %1"
                          " order by EMPRESA, REVENDA")
        .arg(iEmpresa);
  return QStringLiteral("select GR.REVENDA, GR.NOME_FANTASIA") + JuncaoMenuUsuario(QString(), PMenu, PUsuario) +
         QStringLiteral(" and GR.EMPRESA = %1 order by GR.EMPRESA, GR.REVENDA").arg(iEmpresa);
}

QString TFuncoesGeraisConsultas::BuscaEmpresaUsuario(int PMenu, int PUsuario)
{
  if (PUsuario == 0 || BuscaGrupo(PUsuario) == 0)
    return QStringLiteral("select distinct EMPRESA, RAZAO_SOCIAL from GER_REVENDA order by EMPRESA");
  // A company has one row per dealership, so distinct folds them: three dealerships with the same
  // RAZAO_SOCIAL give one line, while differing names would give one line each.
  return QStringLiteral("select distinct GR.EMPRESA, GR.RAZAO_SOCIAL") + JuncaoMenuUsuario(QString(), PMenu, PUsuario) +
         QStringLiteral(" order by GR.EMPRESA");
}

QString TFuncoesGeraisConsultas::BuscaMarcaUsuario(int PMenu, int PUsuario)
{
  if (PUsuario == 0 || BuscaGrupo(PUsuario) == 0)
    return QStringLiteral("SELECT distinct GR.MARCA, M.NOME_MARCA   FROM GER_REVENDA GR inner join GER_MARCA M on "
                          " (M.MARCA = GR.MARCA)  order by GR.MARCA");
  // The join to GER_MARCA supplies the name and, being an inner one, leaves out dealerships whose
  // brand has no row there; distinct then gives each brand once.
  return QStringLiteral("select distinct GR.MARCA, M.NOME_MARCA") +
         JuncaoMenuUsuario(QStringLiteral(" inner join GER_MARCA M on (M.MARCA = GR.MARCA)"), PMenu, PUsuario) +
         QStringLiteral(" order by GR.MARCA");
}

// Three texts are possible, tested in this order: the brand list, the user's menu rows for one
// brand, and all dealerships of one brand. Outside "N", PMarca is quoted whole, so "A,B" would be
// compared as a single brand.
QString TFuncoesGeraisConsultas::BuscaRevendaMarcaUsuario(int PMenu, int PUsuario, const QString& PMarca,
                                                          const QString& PSelecao)
{
  // Brands are texts the caller was given: always quoted with the one quoting helper.
  if (PSelecao == u"N")
    return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA   from GER_REVENDA where ") +
           MontaFiltroLista(QStringLiteral("MARCA"), PMarca, QStringLiteral("in"), iMarcasPorGrupo, true) +
           QStringLiteral(" order by EMPRESA, REVENDA");
  // This is the pickers' usual test turned round: here the restricted text comes first and user 0
  // or group 0 falls through to the unrestricted one.
  if (PUsuario != 0 && BuscaGrupo(PUsuario) != 0)
    return QStringLiteral("select GR.EMPRESA, GR.REVENDA, GR.NOME_FANTASIA from GER_USUARIO_MENU GMU"
                          " inner join GER_REVENDA GR on (GR.EMPRESA = GMU.EMPRESA and GR.REVENDA = GMU.REVENDA"
                          " and GR.MARCA = %1) where GMU.USUARIO = %2 and GMU.MENU = %3"
                          " order by GR.EMPRESA, GR.REVENDA")
        .arg(QuotedStr(PMarca))
        .arg(PUsuario)
        .arg(PMenu);
  return QStringLiteral("select EMPRESA, REVENDA, NOME_FANTASIA   from GER_REVENDA where MARCA = ") +
         QuotedStr(PMarca) + QStringLiteral(" order by EMPRESA, REVENDA");
}

// ---------------------------------------------------------------- lookups

QString TFuncoesGeraisConsultas::PegaDescricaoCategoria(const QString& pTipoCategPeca) const
{
  // Only the first character counts, and its case matters: "P1" gives "Peças", "p" gives "Item".
  // An empty text becomes character 0 and so also reaches the default, without at(0) being called
  // on it.
  switch (pTipoCategPeca.isEmpty() ? char16_t(0) : pTipoCategPeca.at(0).unicode()) {
  case u'A': return QStringLiteral("Acessórios");
  case u'C': return QStringLiteral("Combustíveis");
  case u'L': return QStringLiteral("Lubrificantes");
  case u'O': return QStringLiteral("Outros");
  case u'P': return QStringLiteral("Peças");
  case u'S': return QStringLiteral("Serviços");
  case u'V': return QStringLiteral("Veículos");
  default: return QStringLiteral("Item");
  }
}

bool TFuncoesGeraisConsultas::PermissaoMenuLancamentos(int Menu, int Empresa, int Revenda, qint64 Titulo,
                                                       const QString& Duplicata, const QString& txtTipo,
                                                       const QString& txtCaminho, const QString& txtTipoOrig)
{
  if (pPvGeral->PermissaoMenu(Menu, Empresa, Revenda))
    return true;
  // All seven texts go in through one arg call, which substitutes in a single pass, so a "%"
  // followed by a digit in Duplicata or the captions stays as it is. Title 123, duplicate 1,
  // company 2 and dealership 3 read "[123-1] da revenda 2.3".
  MensagemDlgAplicacao(QStringLiteral("Para consultar o %1 [%2-%3] da revenda %4.%5 é necessário ter permissão no "
                                      "menu Financeiro > Lançamentos > %6 na revenda do %7.")
                           .arg(txtTipo, QString::number(Titulo), Duplicata, QString::number(Empresa),
                                QString::number(Revenda), txtCaminho, txtTipoOrig),
                       mtWarning, mbOK);
  return false;
}

bool TFuncoesGeraisConsultas::UtilizaSalesForceFord()
{
  // The brand is tested first so that other brands cost no server call.
  if (pPvAplicacao->Marca() != u"FORD")
    return false;
  // Read once per run; an empty answer is asked again.
  if (sPvUtilizaSalesForce.isEmpty())
    sPvUtilizaSalesForce = pPvServidor->UtilizaSalesForce(pPvAplicacao->Empresa(), pPvAplicacao->Revenda());
  // Any answer other than "S", an empty one included, means the platform is not used.
  return sPvUtilizaSalesForce == u"S";
}

bool TFuncoesGeraisConsultas::UtilizaAgendaOnlineFCA()
{
  const QString sMarca = pPvAplicacao->Marca();
  if (sMarca != u"LEAP" && sMarca != u"FIAT" && sMarca != u"CHRY" && sMarca != u"JEEP")
    return false;
  // Unlike the FORD switch, this one is not kept: each call for one of the four brands asks the
  // server again.
  return pPvServidor->UtilizaAgendamentoOnlineFCA(pPvAplicacao->Empresa(), pPvAplicacao->Revenda()) == u"S";
}

bool TFuncoesGeraisConsultas::UtilizaWebVeiculos()
{
  return UtilizaWebVeiculos(pPvAplicacao->Empresa(), pPvAplicacao->Revenda());
}

QString TFuncoesGeraisConsultas::RetornaCodigoMD5() { return pPvServidor->RetornaCodigoMD5(pPvAplicacao->UFRevenda()); }

QString TFuncoesGeraisConsultas::BuscaValorCampo(const QString& LinhaArq, const QString& Separador, int Campo) const
{
  QString sCampo;
  // Without a separator the whole line counts as field 1 and other fields are empty; this also
  // keeps at(0) off an empty text. Of a longer separator only the first character is used.
  if (Separador.isEmpty())
    sCampo = Campo == 1 ? LinhaArq : QString();
  else
    sCampo = ExtraiCampo(LinhaArq, Campo, Separador.at(0));
  // Every point goes, not just thousands separators: "1.234,56" becomes "1234,56", and "12.50"
  // becomes "1250".
  return sCampo.remove(u'.');
}

int TFuncoesGeraisConsultas::BuscaProximoNroLancamento(int Contato)
{
  try {
    return pPvServidor->UltimoNroLancamento(pPvAplicacao->Empresa(), pPvAplicacao->Revenda(), Contato) + 1;
  } catch (const std::exception& e) {
    MensagemDlg(QString::fromUtf8(e.what()), mtError, mbOK);
    return 1;
  }
}

// ---------------------------------------------------------------- computations

int TFuncoesGeraisConsultas::CalculaKmMedia(int KmAtual, const QDate& DtaVenda) const
{
  return MediaMensal(KmAtual, DtaVenda, pPvAplicacao->DataProcessamento());
}

// SPeriodicidade and SQtdPeriodicidade are inputs when BAlteraPeriodicidade is false and are
// overwritten when it is true; PDtaExclusao is read only in the latter case. A kind other than
// exactly "H", "D" or "M" leaves PDtaExclusaoAlt as the caller passed it.
void TFuncoesGeraisConsultas::CalculaTempo(const QDateTime& PDtaInclusao, const QDateTime& PDtaExclusao,
                                           bool BAlteraPeriodicidade, QString& SPeriodicidade,
                                           QString& SQtdPeriodicidade, QDateTime& PDtaExclusaoAlt) const
{
  if (BAlteraPeriodicidade) {
    // Days with their fraction, from milliseconds: 36 hours give 1.5.
    const double dDias = double(MilissegundosEntre(PDtaInclusao, PDtaExclusao)) / 86400000.0;
    double dQuantidade;
    // An end before the start also lands here, since its days are negative: two days back give "H"
    // and -48.
    if (dDias <= 1) {
      SPeriodicidade = QStringLiteral("H");
      // Rounding comes before the truncation below, which would otherwise cost a whole hour when
      // the product falls just under a whole number.
      dQuantidade = Arredonda(dDias * 24, -2);
    } else if (dDias > 30) {
      SPeriodicidade = QStringLiteral("M");
      // A month counts as 30 days here: 45 days give 1.5, kept as 1, while exactly 30 days stay
      // "D" with 30.
      dQuantidade = dDias / 30;
    } else {
      SPeriodicidade = QStringLiteral("D");
      dQuantidade = dDias;
    }
    // The whole part of the quantity.
    SQtdPeriodicidade = QString::number(qint64(std::trunc(dQuantidade)));
    // A span of exactly one day enters the hours branch and gives 24, so it is restated as one
    // day.
    if (SPeriodicidade == u"H" && SQtdPeriodicidade == u"24") {
      SPeriodicidade = QStringLiteral("D");
      SQtdPeriodicidade = QStringLiteral("1");
    }
  }

  bool bNumero = false;
  // Spaces around the number are accepted; an empty text is not a number and throws, even when the
  // kind is unknown.
  const int iQuantidade = SQtdPeriodicidade.trimmed().toInt(&bNumero);
  if (!bNumero)
    throw std::invalid_argument(
        QStringLiteral("'%1' não é um valor inteiro válido.").arg(SQtdPeriodicidade).toStdString());
  // The end is rebuilt from the whole quantity, so it can fall before PDtaExclusao: 36 hours
  // become one day, start plus 24 hours. The qint64 cast must precede the product, as 600000 hours
  // already exceed an int in seconds. Months follow the calendar instead of 30 days: 31 January
  // plus one month is the last day of February.
  if (SPeriodicidade == u"H")
    PDtaExclusaoAlt = MaisSegundos(PDtaInclusao, qint64(iQuantidade) * 60 * 60);
  else if (SPeriodicidade == u"D")
    PDtaExclusaoAlt = MaisSegundos(PDtaInclusao, qint64(iQuantidade) * 24 * 60 * 60);
  else if (SPeriodicidade == u"M")
    PDtaExclusaoAlt = PDtaInclusao.addMonths(iQuantidade);
}
