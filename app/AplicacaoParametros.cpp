// Cached parameter flags and feature projects of GER_PROJETOS, the once-read accounting flag
// and the service-revision checks of the brand QV.

#include "app/Aplicacao.h"

#include "app/ConsultaBanco.h"
#include "app/Datas.h"
#include "app/DialetoBanco.h"

#include <cmath>

namespace {

// First key of the single-flag answers in cachePv. Project answers put their project code in this
// position, so both kinds share one cache.
const QString sGrupoParametros = QStringLiteral("PGER");

// Whether a list column holds the value as one of its items: the items are split at the
// separators and compared whole after trimming, so user 1 is not found in "12,15".
bool ListaTemItem(const QString& sLista, const QString& sValor, QStringView sSeparadores = u",")
{
  // The loop runs one step past the last character so that the final item, which no separator
  // closes, is compared too; the size test comes first and keeps at() inside the text. In "12,15"
  // position 2 closes "12" and position 5, the end, closes "15".
  qsizetype iInicio = 0;
  for (qsizetype i = 0; i <= sLista.size(); ++i)
    if (i == sLista.size() || sSeparadores.contains(sLista.at(i))) {
      if (QStringView(sLista).mid(iInicio, i - iInicio).trimmed() == sValor)
        return true;
      iInicio = i + 1;
    }
  return false;
}

// A date-time as the program writes it: the time is left out at midnight.
QString DataHoraTexto(const QDateTime& dtValor)
{
  return dtValor.time() == QTime(0, 0) ? dtValor.toString(QStringLiteral("dd/MM/yyyy"))
                                       : dtValor.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

// Moves only the date part; the time of day is carried over unchanged.
QDateTime SomaMeses(const QDateTime& dtValor, int iMeses)
{
  return QDateTime(Utilitarios::SomaMes(dtValor.date(), iMeses), dtValor.time());
}

// Revision (1 to 3) named by a request description; 0 for any other.
int RevisaoDaDescricao(const QString& sDescricao)
{
  // The comparison is exact: case, accents and stray blanks all count, so "Primeira Revisao" gives
  // 0.
  if (sDescricao == QLatin1String("PRIMEIRA REVISAO"))
    return 1;
  if (sDescricao == QLatin1String("SEGUNDA REVISAO"))
    return 2;
  if (sDescricao == QLatin1String("TERCEIRA REVISAO"))
    return 3;
  return 0;
}

} // namespace

// Makes ParametroCache and ProjetoAtivo_GerProjeto query again at their next call. The accounting
// flag of NaoUsaContabilidade lives outside cachePv and keeps its value.
void TAplicacao::RelerParametros_GERProjeto() { cachePv.Limpa(); }

// Answers from cachePv while the entry is fresh, otherwise runs sSQL and takes the first column of
// the first row, where only "S" means yes. Within the group sNome is the whole key, so each flag
// needs a name of its own.
bool TAplicacao::ParametroCache(const QString& sNome, const QString& sSQL)
{
  bool bNovo = false;
  const IDataStore pDado = cachePv.Item(sGrupoParametros, sNome, bNovo);
  if (!bNovo && cachePv.Fresco(*pDado))
    return pDado->GetDataAsBoolean();

  const TResultadoConsulta Parametro = ConsultaBanco().ConsultaTolerante(sSQL);
  const bool bValor = Parametro.Valor(0, 0).toString() == QLatin1String("S");
  // A failed query answers False and leaves the cached answer and its time as they were.
  if (Parametro.sErro.isEmpty())
    cachePv.Grava(*pDado, bValor);
  return bValor;
}

bool TAplicacao::ParOfi_UtilizaGarRecall()
{
  return ParametroCache(
      QStringLiteral("ParOfi_UtilizaGarRecall"),
      QStringLiteral("SELECT UTILIZA_GAR_RECALL FROM OFI_PARAMETRO WHERE EMPRESA = %1 AND REVENDA = %2")
          .arg(fEmpresa)
          .arg(fRevenda));
}

bool TAplicacao::UtilizaAgendaOnline()
{
  return ParametroCache(
      QStringLiteral("UtilizaAgendaOnline"),
      QStringLiteral("SELECT rn.UTILIZA_AGENDA_ONLINE FROM REN_PARAMETRO rn WHERE rn.EMPRESA = %1 AND "
                     "rn.REVENDA = %2")
          .arg(fEmpresa)
          .arg(fRevenda));
}

// The cache key is AProjeto plus AProcName; the remaining arguments are not in it. While an entry
// is fresh they have no effect, so a caller that needs other filters for the same project must
// pass another AProcName.
bool TAplicacao::ProjetoAtivo_GerProjeto(const QString& AProjeto, const QString& AProcName, bool AConsideraTodasMarcas,
                                         bool ALiberado, const QString& ATipo, bool ForcaValidacao)
{
  bool bNovo = false;
  const IDataStore pDado = cachePv.Item(AProjeto, AProcName, bNovo);
  if (!bNovo && cachePv.Fresco(*pDado))
    return pDado->GetDataAsBoolean();

  QString sSQL = QStringLiteral("SELECT USUARIO, EMPRESA_REVENDA, TIPO_MARCA, MARCA, SITUACAO, DESCRICAO FROM "
                                "GER_PROJETOS WHERE      PROJETO = :PROJETO AND ATIVO   = 'S' ");
  QVariantMap lValores = {{QStringLiteral("PROJETO"), AProjeto}};
  // ForcaValidacao leaves only the project code and ATIVO in the query: ATipo, ALiberado and the
  // brand condition are ignored. The list checks on the row found still apply.
  if (!ForcaValidacao) {
    sSQL += QStringLiteral(" AND TIPO = :TIPO ");
    lValores.insert(QStringLiteral("TIPO"), ATipo);
    if (!AConsideraTodasMarcas) {
      // The form of the list test depends on the database type, so the dialect supplies it; the
      // brand is bound between commas, VW as ",VW,".
      sSQL += QStringLiteral(" AND (") +
              TDialetoBanco::DoTipo(fBancoDados).CondicaoItemLista(QStringLiteral("MARCA"), QStringLiteral(":MARCA")) +
              u')';
      lValores.insert(QStringLiteral("MARCA"), QString(u',' + Marca().trimmed() + u','));
    }
    sSQL += ALiberado ? QStringLiteral(" AND SITUACAO IN('L')") : QStringLiteral(" AND SITUACAO IN('H','L')");
  }

  const TResultadoConsulta Projetos = ConsultaBanco().ConsultaTolerante(sSQL, lValores);
  // A failed query answers no and is not stored, so the next call asks the database again.
  if (!Projetos.sErro.isEmpty())
    return false;

  bool bAtivo = !Projetos.Vazio();
  if (bAtivo) {
    // The first row must let this user, company.dealership, brand kind and brand through.
    const QString sUsuarios = Projetos.Texto(0, QStringLiteral("USUARIO")).trimmed();
    const QString sEmpresasRevendas = Projetos.Texto(0, QStringLiteral("EMPRESA_REVENDA")).trimmed();
    const QString sTiposMarca = Projetos.Texto(0, QStringLiteral("TIPO_MARCA")).trimmed();
    const QString sMarcas = Projetos.Texto(0, QStringLiteral("MARCA")).trimmed();
    // An empty column sets no limit, and neither does X in TIPO_MARCA. The company.dealership list
    // is also split at double quotes: company 1, dealership 2 is found in "1.1","1.2", and the
    // empty items between the quotes match nothing.
    bAtivo = (sUsuarios.isEmpty() || ListaTemItem(sUsuarios, QString::number(fUsuario))) &&
             (sEmpresasRevendas.isEmpty() ||
              ListaTemItem(sEmpresasRevendas, QStringLiteral("%1.%2").arg(fEmpresa).arg(fRevenda), u",\"")) &&
             (sTiposMarca.isEmpty() || sTiposMarca == QLatin1String("X") || ListaTemItem(sTiposMarca, fTipoMarca)) &&
             (sMarcas.isEmpty() || ListaTemItem(sMarcas, fMarca));
  }
  // A no is stored as well, also when no row was found, so inactive projects do not cost a query
  // at each call.
  cachePv.Grava(*pDado, bAtivo);
  return bAtivo;
}

bool TAplicacao::ProjetoAtivo_GerProjetos(const QString& AProjeto)
{
  // With the last argument true the three filters before it are not used; false and the empty type
  // only fill their places.
  return ProjetoAtivo_GerProjeto(AProjeto, QString(), false, false, QString(), true);
}

// Besides answering, each call sets fNomeLogXMLPPSo. Only an active P537 selects the RWIL name;
// asking for another project puts the plain name back, so the last call decides which name holds.
bool TAplicacao::ProjetoAtivo_StatusGerProjetos(const QString& AProjeto)
{
  const bool bAtivo = ProjetoAtivo_GerProjetos(AProjeto);
  fNomeLogXMLPPSo = AProjeto == QLatin1String("P537") && bAtivo ? QStringLiteral("ILS_PPSQV_XML_RWIL")
                                                                : QStringLiteral("ILS_PPSQV_XML");
  return bAtivo;
}

bool TAplicacao::UtilizaGarantiaRemessaPertencenteTerceiro()
{
  // OFI_PARAMETRO is asked only when project P639 is active. The project answer is cached under
  // its own AProcName, apart from the calls that pass an empty one. An exception counts as no.
  try {
    return ProjetoAtivo_GerProjeto(QStringLiteral("P639"), QStringLiteral("ProjetoGarRecallAtivo"), false, false,
                                   QStringLiteral("P"), false) &&
           ParOfi_UtilizaGarRecall();
  } catch (const std::exception&) {
    return false;
  }
}

bool TAplicacao::UtilizaGrupoEconomico()
{
  // There is no catch here, unlike in UtilizaLeadsNok: an exception reaches the caller.
  return ProjetoAtivo_GerProjeto(QStringLiteral("P649"), QString(), false, false, QStringLiteral("P"), false);
}

bool TAplicacao::UtilizaLeadsNok()
{
  try {
    return ProjetoAtivo_GerProjeto(QStringLiteral("P521"), QString(), false, false, QStringLiteral("P"), false);
  } catch (const std::exception&) {
    return false;
  }
}

bool TAplicacao::UtilizaServiceBoxPSA()
{
  return ProjetoAtivo_GerProjeto(QStringLiteral("P027"), QString(), false, false, QStringLiteral("P"), false);
}

bool TAplicacao::UtilizaReagendamentoRenault()
{
  // The project is tested first, so the agenda flag is read only while P519 is active.
  return ProjetoAtivo_GerProjeto(QStringLiteral("P519"), QString(), false, false, QStringLiteral("P"), false) &&
         UtilizaAgendaOnline();
}

bool TAplicacao::NaoUsaContabilidade()
{
  // Once a row has been read, the answer comes from the field without another query.
  if (bPvPovoouNaoUsaContabilidade)
    return bPvNaoUsaContabilidade;
  const TResultadoConsulta Revenda = ConsultaBanco().Consulta(
      QStringLiteral("select NAO_USA_CONTABILIDADE  from GER_REVENDA  where EMPRESA = %1 and REVENDA = %2")
          .arg(fEmpresa)
          .arg(fRevenda));
  // No row answers no but leaves the mark unset, so the next call looks again.
  if (Revenda.Vazio())
    return false;
  bPvNaoUsaContabilidade = Revenda.Texto(0, QStringLiteral("NAO_USA_CONTABILIDADE")) == QLatin1String("S");
  bPvPovoouNaoUsaContabilidade = true;
  return bPvNaoUsaContabilidade;
}

// Needs project P417 active. The chassis qualifies when its own record or the matching model
// edition has PROG_REVISAO_SERIE = 'S'; the left join keeps records that have no edition row.
bool TAplicacao::VeiculoValidaRevisaoSerieQV(const QString& pChassi)
{
  if (!ProjetoAtivo_GerProjetos(QStringLiteral("P417")))
    return false;
  return !ConsultaBanco()
              .ConsultaTolerante(
                  QStringLiteral(
                      "  SELECT OFS.MODELO   FROM OFI_FICHA_SEGUIMENTO OFS   LEFT JOIN VEI_MODELO_EDICAO VME  "
                      "ON (VME.EMPRESA = OFS.EMPRESA AND VME.MODELO = OFS.MODELO AND VME.ANO_MODELO = "
                      "OFS.ANO_MODELO  AND VME.EDICAO = OFS.EDICAO)   WHERE OFS.CHASSI    = :CHASSI  AND (  "
                      "(OFS.PROG_REVISAO_SERIE = 'S')      OR  (VME.PROG_REVISAO_SERIE = 'S') ) "),
                  {{QStringLiteral("CHASSI"), pChassi}})
              .Vazio();
}

// Finds the day from which PeriodoValidoRevisaoSerieQV and RetornaMsgPeriodoInvalidoRevisaoSerieQV
// both count their months. The first sale date wins over DTA_VENDA, which is used only when the
// first is missing.
QDateTime TAplicacao::DataBaseRevisaoQV(const QString& pChassi) const
{
  const TResultadoConsulta Ficha = ConsultaBanco().ConsultaTolerante(
      QStringLiteral(
          "  SELECT DTA_PRIMEIRA_VENDA,          DTA_VENDA   FROM OFI_FICHA_SEGUIMENTO OFS   WHERE OFS.CHASSI  "
          "  = :CHASSI    AND OFS.EMPRESA = %1")
          .arg(fEmpresa),
      {{QStringLiteral("CHASSI"), pChassi}});
  const QDateTime dtPrimeiraVenda = Ficha.DataHora(0, QStringLiteral("DTA_PRIMEIRA_VENDA"));
  const QDateTime dtBase = dtPrimeiraVenda.isValid() ? dtPrimeiraVenda : Ficha.DataHora(0, QStringLiteral("DTA_VENDA"));
  // No date at all is day 0 of the suite.
  return dtBase.isValid() ? dtBase : QDateTime(Utilitarios::DataZero(), QTime(0, 0));
}

bool TAplicacao::PeriodoValidoRevisaoSerieQV(const QString& pChassi, int pPeriodo, const QDateTime& pdtSolicitacao)
{
  // Without a valid request date the processing date is judged, taken at midnight.
  const QDateTime dtReferencia = pdtSolicitacao.isValid() ? pdtSolicitacao : QDateTime(fDataProcessamento, QTime(0, 0));
  const QDateTime dtBase = DataBaseRevisaoQV(pChassi);
  // Whole months of 30.4375 days, without sign.
  const double dDias = std::abs(double(MilissegundosEntre(dtBase, dtReferencia))) / 86400000.0;
  // Rounding down makes a month count only when complete: 486 days give 15.97 and so 15, still the
  // first revision, while 487 days give exactly 16 and belong to the second.
  const int iMeses = int(std::floor(dDias / 30.4375));
  // The ranges are 0 to 15, 16 to 30 and 31 to 45 months and do not overlap, so a month count fits
  // at most one revision. Any other pPeriodo is refused.
  switch (pPeriodo) {
  case 1: return iMeses <= 15;
  case 2: return iMeses > 15 && iMeses <= 30;
  case 3: return iMeses > 30 && iMeses <= 45;
  }
  return false;
}

QString TAplicacao::RetornaMsgPeriodoInvalidoRevisaoSerieQV(const QString& pChassi, int pPeriodo)
{
  if (pPeriodo < 1 || pPeriodo > 3)
    return {};
  const QDateTime dtBase = DataBaseRevisaoQV(pChassi);
  // Revision n runs from (n - 1) * 15 to n * 15 months after the base date: with base 10/01/2020
  // the second one is shown as 10/04/2021 to 10/07/2022.
  return QStringLiteral("Data da %1º revisão não está dentro do período valido de %2 a %3")
      .arg(pPeriodo)
      .arg(DataHoraTexto(SomaMeses(dtBase, (pPeriodo - 1) * 15)), DataHoraTexto(SomaMeses(dtBase, pPeriodo * 15)));
}

// The text is returned as read, without trimming, and RetornaFaixaSolicitacaoRevisaoQV compares it
// exactly.
QString TAplicacao::DescricaoSolicitacao(int pContato, int pSolicitacao) const
{
  const TResultadoConsulta Solicitacao = ConsultaBanco().ConsultaTolerante(
      QStringLiteral("SELECT DES_SOLICITACAO   FROM OFI_SOLICITACAO  WHERE EMPRESA = %1   AND REVENDA = %2   AND "
                     "CONTATO = %3   AND NRO_SOLICITACAO = %4")
          .arg(fEmpresa)
          .arg(fRevenda)
          .arg(pContato)
          .arg(pSolicitacao));
  return Solicitacao.Valor(0, 0).toString();
}

int TAplicacao::RetornaFaixaSolicitacaoRevisaoQV(int pContato, int pSolicitacao)
{
  // Only one step back is taken, within the same contact: if request 4 is the components and
  // request 3 is "SEGUNDA REVISAO", the answer is 2; if request 3 names no revision, it is 0.
  const QString sDescricao = DescricaoSolicitacao(pContato, pSolicitacao);
  // The revision components belong to the revision requested just before them.
  if (sDescricao == QLatin1String("COMPONENTES DA REVISAO"))
    return RevisaoDaDescricao(DescricaoSolicitacao(pContato, pSolicitacao - 1));
  return RevisaoDaDescricao(sDescricao);
}
