// Approval requests (GER_APROVACAO): the situation of the latest request of a contact, whether
// it was approved for the amounts asked, whether a value is covered, its approver, and the keys
// of new request rows.
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/ConsultaBanco.h"
#include "app/Dialogos.h"
#include "db/Conexao.h"

#include <QLocale>

#include <cmath>

// Answers 0 to 3 from APROVADO: 1 while it is null, 2 for "N" or "C", 3 for "S" or "B", and 0 when
// no row matches or the text is something else. Aprovacao gets the request's number only with a
// non-zero answer, so a caller must not use it as a key after 0.
int TdmGeralServer::BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int& Aprovacao,
                                           int Condicao, double Valor_aprovacao)
{
  Aprovacao = 0;
  QVariantList lValores = {Empresa, Revenda, Contato, Funcao};
  QString sCondicao;
  // Condition 0 is searched like any other; only a negative Condicao leaves the condition out. It
  // is fixed as :P5 because the four keys always come before it.
  if (Condicao >= 0) {
    lValores << Condicao;
    sCondicao = QStringLiteral(" and CONDICAO = :P5");
  }
  // The latest request is chosen among those of the same condition; the value only filters it.
  QString sValor;
  // The placeholder takes its number from the list size after the append: :P6 when a condition was
  // added, :P5 when it was not. Appending after building the text would shift the number by one.
  if (Valor_aprovacao > 0) {
    lValores << Valor_aprovacao;
    sValor = QStringLiteral(" and VAL_SOLICITADO = :P%1").arg(lValores.size());
  }
  // sCondicao goes into both levels, sValor only into the outer one. With request 7 for 500 and a
  // later request 8 for 300, asking for 500 picks 8 as the maximum, fails the value test and finds
  // no row, rather than falling back to 7.
  const auto linha =
      PrimeiraLinha(QStringLiteral("select APROVACAO, APROVADO from GER_APROVACAO "
                                   "where EMPRESA = :P1 and REVENDA = :P2 and CONTATO = :P3 and FUNCAO = :P4") +
                        sCondicao + sValor +
                        QStringLiteral(" and APROVACAO = (select max(APROVACAO) from GER_APROVACAO "
                                       "where EMPRESA = :P1 and REVENDA = :P2 and CONTATO = :P3 and FUNCAO = :P4") +
                        sCondicao + u')',
                    lValores);
  if (!linha)
    return 0;
  int iSituacao = 0;
  const QVariant& vAprovado = linha->at(1);
  if (!vAprovado.isValid())
    iSituacao = 1;
  else if (const QString sAprovado = vAprovado.toString(); sAprovado == u"N" || sAprovado == u"C")
    iSituacao = 2;
  else if (sAprovado == u"S" || sAprovado == u"B")
    iSituacao = 3;
  if (iSituacao > 0)
    Aprovacao = linha->at(0).toInt();
  return iSituacao;
}

// ---- client half ---------------------------------------------------------------------------

void TGeralAprovacoes::LigaHandlersAprovacao()
{
  // The handlers capture this object, so it must outlive their use by the datasets. The datasets
  // must already exist here, because the result of Cds is dereferenced at once.
  for (const char* sNome : {"cdsAprovacao", "cdsAprovacoes", "cdsConAprovacao"})
    Cds(QString::fromLatin1(sNome))->BeforePost = [this](TClientDataSet* d) { cdsAprovacaoBeforePost(d); };
  Cds(QStringLiteral("cdsMntAprovacao"))->BeforePost = [this](TClientDataSet* d) { cdsMntAprovacaoBeforePost(d); };
}

namespace {

// Null keys of the row take the integer value of the dataset's parameter of the same name.
void ChavesDosParametros(TClientDataSet* DataSet)
{
  // The same name serves both lookups: in upper case for the field, as written for the parameter.
  for (const char* sChave : {"Empresa", "Revenda", "Aprovacao"}) {
    TField* pCampo = DataSet->FindField(QString::fromLatin1(sChave).toUpper());
    const TParam* pParametro = DataSet->Params().FindParam(QString::fromLatin1(sChave));
    // A key already filled is kept, so editing an existing row does not move it to the parameters'
    // request. A missing field or parameter is passed over, and a parameter without a value gives
    // key 0.
    if (pCampo && pCampo->IsNull() && pParametro)
      pCampo->SetAsInteger(pParametro->Value().toInt());
  }
}

// An amount of zero or less means "not asked" and never differs. A positive one differs from a
// missing stored value, or by more than 0.001: 100 against 100.0005 is the same, 100 against
// 100.01 is not.
bool Difere(double dPedido, const QVariant& vGuardado)
{
  return dPedido > 0 && (!vGuardado.isValid() || std::fabs(dPedido - vGuardado.toDouble()) > 0.001);
}

} // namespace

void TGeralAprovacoes::cdsAprovacaoBeforePost(TClientDataSet* DataSet)
{
  ChavesDosParametros(DataSet);
  TField* pData = DataSet->FindField(QStringLiteral("DTA_INCLUSAO"));
  // The date comes from this machine's clock, not the database's, and only fills an empty field,
  // so a later post keeps the first date.
  if (pData && pData->IsNull())
    pData->SetValue(QDate::currentDate());
}

void TGeralAprovacoes::cdsMntAprovacaoBeforePost(TClientDataSet* DataSet) { ChavesDosParametros(DataSet); }

bool TGeralAprovacoes::SolicitacaoAprovada(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfFuncao,
                                           int iPfUsuario, double dPfVlrSolicitado, double dPfVlrSolicitadoMO,
                                           double dPfPerSolicitado, double dPfPerSolicitadoMO, bool bPfVerificaTipoTela,
                                           bool& bPfAguardandoAprovacao)
{
  // Cleared before anything else, so every early return leaves it False; only the waiting branch
  // sets it.
  bPfAguardandoAprovacao = false;
  TdmConexao& con = *pPvConexao;
  if (bPfVerificaTipoTela) {
    const TResultadoConsulta Usuario =
        con.ConsultaTolerante(QStringLiteral("select TIPO_TELA_SOLICITACAO from GER_USUARIO where USUARIO = :Usuario"),
                              {{QStringLiteral("Usuario"), iPfUsuario}});
    if (Usuario.Texto(0, QStringLiteral("TIPO_TELA_SOLICITACAO")).trimmed() != u"L")
      return false;
  }
  // The maximum is taken over company, dealership, contact and function, with no regard to the
  // condition. The left join keeps a request whose approver is not filled in yet, which the
  // waiting test needs.
  const TResultadoConsulta Pedido = con.ConsultaTolerante(
      QStringLiteral("select GA.APROVADO, GA.VAL_SOLICITADO, GA.VAL_SOLICITADO_MO, GA.PER_SOLICITADO, "
                     "GA.PER_SOLICITADO_MO, USU.NOME from GER_APROVACAO GA "
                     "left join GER_USUARIO USU on USU.USUARIO = GA.USUARIO_APROV "
                     "where GA.EMPRESA = :Empresa and GA.REVENDA = :Revenda and GA.CONTATO = :Contato "
                     "and GA.FUNCAO = :Funcao and GA.APROVACAO = (select max(ULT.APROVACAO) from GER_APROVACAO ULT "
                     "where ULT.EMPRESA = GA.EMPRESA and ULT.REVENDA = GA.REVENDA and ULT.CONTATO = GA.CONTATO "
                     "and ULT.FUNCAO = GA.FUNCAO)"),
      {{QStringLiteral("Empresa"), iPfEmpresa},
       {QStringLiteral("Revenda"), iPfRevenda},
       {QStringLiteral("Contato"), iPfContato},
       {QStringLiteral("Funcao"), iPfFuncao}});
  // A failed read answers the neutral False.
  if (!Pedido.sErro.isEmpty())
    return false;
  const bool bTemPedido = !Pedido.Vazio();
  // bTemPedido separates a request without an answer from no request at all. Without
  // bPfVerificaTipoTela a waiting request gets no message and ends as False in the last
  // comparison.
  if (bPfVerificaTipoTela && bTemPedido && !Pedido.Valor(0, QStringLiteral("APROVADO")).isValid()) {
    MensagemDlg(QStringLiteral("Solicitação já enviada para o usuário:\r\n[%1].\r\nAguarde aprovação.")
                    .arg(Pedido.Texto(0, QStringLiteral("NOME")).trimmed()),
                mtWarning, mbOK);
    bPfAguardandoAprovacao = true;
    return false;
  }
  // Each amount is compared only when asked: with 500 in the first and zeros in the others, just
  // VAL_SOLICITADO has to match. With no positive amount, APROVADO alone decides.
  if (Difere(dPfVlrSolicitado, Pedido.Valor(0, QStringLiteral("VAL_SOLICITADO"))) ||
      Difere(dPfVlrSolicitadoMO, Pedido.Valor(0, QStringLiteral("VAL_SOLICITADO_MO"))) ||
      Difere(dPfPerSolicitado, Pedido.Valor(0, QStringLiteral("PER_SOLICITADO"))) ||
      Difere(dPfPerSolicitadoMO, Pedido.Valor(0, QStringLiteral("PER_SOLICITADO_MO"))))
    return false;
  // Only "S" counts as approved here, while BuscaSituacaoAprovacao also answers 3 for "B".
  return Pedido.Texto(0, QStringLiteral("APROVADO")).trimmed() == u"S";
}

// Compares with VAL_APROVADO alone; APROVADO is not read. The inner join means a request whose
// condition has no FAT_CONDICAO_PAGAMENTO row in the same company yields no row.
bool TGeralAprovacoes::AutorizacaoLiberada(int pEmpresa, int pRevenda, int pAprovacao, int /*pCondicao*/, double pValor)
{
  const TResultadoConsulta Pedido = pPvConexao->Consulta(
      QStringLiteral("select GA.VAL_APROVADO, GA.CONDICAO, FCP.DES_CONDICAO from GER_APROVACAO GA "
                     "join FAT_CONDICAO_PAGAMENTO FCP on FCP.EMPRESA = GA.EMPRESA and FCP.CONDICAO = GA.CONDICAO "
                     "where GA.EMPRESA = :Empresa and GA.REVENDA = :Revenda and GA.APROVACAO = :Aprovacao"),
      {{QStringLiteral("Empresa"), pEmpresa},
       {QStringLiteral("Revenda"), pRevenda},
       {QStringLiteral("Aprovacao"), pAprovacao}});
  const double dAprovado = Pedido.Real(0, QStringLiteral("VAL_APROVADO"));
  // The limit is inclusive and has no tolerance: 500.00 approved covers 500.00 but not 500.01.
  if (dAprovado >= pValor)
    return true;
  // A fixed locale keeps the message in Brazilian format whatever the machine's settings: 1234.5
  // reads 1.234,50.
  const QLocale Brasil(QLocale::Portuguese, QLocale::Brazil);
  const QString sCondicao = Pedido.Vazio() ? QString()
                                           : Pedido.Texto(0, QStringLiteral("CONDICAO")) + QStringLiteral(" - ") +
                                                 Pedido.Texto(0, QStringLiteral("DES_CONDICAO")).trimmed();
  MensagemDlg(QStringLiteral("Valor selecionado [%1] é maior que o último valor aprovado [%2] para a condição [%3].")
                  .arg(Brasil.toString(pValor, 'f', 2), Brasil.toString(dAprovado, 'f', 2), sCondicao),
              mtWarning, mbOK);
  return false;
}

// Function and contact must match along with the request's key, so a right number with another
// contact gives 0. The arguments placed in the SQL text are all integers and need no quoting.
int TGeralAprovacoes::BuscaUsuarioAprovacao(int Empresa, int Revenda, int Aprovacao, int Funcao, int Contato)
{
  const QString sUsuario = pPvConexao->ExecutaSQLString(
      QStringLiteral("select GA.USUARIO_APROV from GER_APROVACAO GA where GA.EMPRESA = %1 and GA.REVENDA = %2 "
                     "and GA.APROVACAO = %3 and GA.FUNCAO = %4 and GA.CONTATO = %5")
          .arg(Empresa)
          .arg(Revenda)
          .arg(Aprovacao)
          .arg(Funcao)
          .arg(Contato));
  // No request (or no approver yet): user 0.
  return sUsuario.trimmed().toInt();
}
