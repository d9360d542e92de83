// Approval requests (GER_APROVACAO): the situation of the latest request of a contact.
#include "modules/geral/GeralServer.h"

int TdmGeralServer::BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int& Aprovacao,
                                           int Condicao, double Valor_aprovacao)
{
  Aprovacao = 0;
  QVariantList lValores = {Empresa, Revenda, Contato, Funcao};
  QString sCondicao;
  if (Condicao >= 0) {
    lValores << Condicao;
    sCondicao = QStringLiteral(" and CONDICAO = :P5");
  }
  // The latest request is chosen among those of the same condition; the value only filters it.
  QString sValor;
  if (Valor_aprovacao > 0) {
    lValores << Valor_aprovacao;
    sValor = QStringLiteral(" and VAL_SOLICITADO = :P%1").arg(lValores.size());
  }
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
