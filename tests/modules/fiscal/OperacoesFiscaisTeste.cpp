/*
 * Scripts a loopback fiscal service by path and reads back what the tested operations sent to it.
 * The constructor first points the database's service addresses at that server, then loads the
 * dealership's parameters, then installs a handler that looks answers up in a shared map. Tests
 * fill that map through Responde before running an operation, and afterwards inspect the recorded
 * requests or the files written under the temporary folder.
 */
#include "tests/modules/fiscal/OperacoesFiscaisTeste.h"

#include "fiscal/model/ChaveAcesso.h"

#include <QFile>

QString ChaveRevenda(const QString& sModelo, const QString& sEmissao, const QString& sUF)
{
  // The 43 digits before the check digit: 2 of state, 4 of year and month, 14 of CNPJ, 2 of model,
  // 3 of series, 9 of number, 1 of emission type and 8 of code.
  const QString s = sUF + QStringLiteral("2406") + CNPJ_REVENDA + sModelo + QStringLiteral("001000000123") + sEmissao +
                    QStringLiteral("00000123");
  QString sDigito;
  CalculaDigitoModulo11(s, 9, false, sDigito);
  return s + sDigito;
}

OperacoesFiscaisTeste::OperacoesFiscaisTeste()
{
  auto url = [this](const char* s) { return servidor.Url(QString::fromLatin1(s)); };
  // The updates have no where clause and so change every row present; the PR rows must be inserted
  // after them, or they would be overwritten with the SP values.
  Executa({
      QStringLiteral("update GER_NFE_WEBSERVICE set HOM_NFEEVENTO = '%1', HOM_MANIFESTO_DEST = '%2',"
                     " HOM_NFECANCELAMENTO = '%3', HOM_NFEINUTILIZACAO = '%4', HOM_NFECONSULTAPROTOCOLO = '%5',"
                     " HOM_ORGAO_MANDEST = '91', HOM_ORGAO_EVENTO = '35', HOM_ORGAO_CANCEL = '35'")
          .arg(url("/evento"), url("/manifesto"), url("/cancela"), url("/inutiliza"), url("/consulta")),
      u"update GER_ESTADO set WS_UF = 'SP', ORGAO_RECEPCAO_EVENTO_NFE = '35'"_qs,
      u"insert into GER_ESTADO (UF, COD_UF, WS_UF, ORGAO_RECEPCAO_EVENTO_NFE) values ('PR', 41, 'PR', '41')"_qs,
      QStringLiteral("insert into GER_NFE_WEBSERVICE (WS_UF, VERSAO, HOM_NFEEVENTO, HOM_NFECANCELAMENTO,"
                     " HOM_NFECONSULTAPROTOCOLO) values ('PR', '4.00', '%1', '%2', '%3')")
          .arg(url("/pr/evento"), url("/pr/cancela"), url("/pr/consulta")),
      QStringLiteral("update GER_REVENDA set PASTA_NFE_EMITIDA = '%1', FUSO_HORARIO = 180, NFE_UF_CONTINGENCIA = 'PR',"
                     " WS_INTEGRACAO_NFE = '%2', NFCE_ENDERECO = '%3'")
          .arg(pastaEmitidas.filePath(u"emitidas"_qs), url("/"), url("/vexa/")),
  });
  Apl().SetUFRevenda(u"SP"_qs);
  // Must follow the updates above, so that the load finds the loopback addresses.
  Funcoes().CarregaParamNfeRevenda(1, 1, u"NFe"_qs);
  // The map is consulted at each request, so answers may be scripted after construction; a path
  // without one gets a 404.
  servidor.Responde = [this](const TPedidoFiscal& p) {
    return respostas.value(QString::fromLatin1(p.sCaminho), TRespostaFiscal{404, "nada", "text/plain"});
  };
}

// Hides the base's Responde in this fixture; a second call for the same path replaces the first
// answer.
void OperacoesFiscaisTeste::Responde(const QString& sCaminho, const char* sServico, const QString& sRetorno)
{
  respostas[sCaminho] = TRespostaFiscal{200, RespostaSoapNfe(sServico, sRetorno)};
}

QString OperacoesFiscaisTeste::RetEnvEvento(const QString& sCStatLote, const QString& sCStat, const QString& sChave,
                                            const QString& sTipo)
{
  QString s = QStringLiteral("<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                             "<idLote>1</idLote><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao>"
                             "<cStat>%1</cStat><xMotivo>Lote de evento processado</xMotivo>")
                  .arg(sCStatLote);
  // The status also fills the reason: 135 gives "Motivo 135". With an empty sCStat, sChave and
  // sTipo go unused.
  if (!sCStat.isEmpty())
    s += QStringLiteral("<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                        "<cOrgao>35</cOrgao><cStat>%1</cStat><xMotivo>Motivo %1</xMotivo><chNFe>%2</chNFe>"
                        "<tpEvento>%3</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2024-06-10T10:11:20-03:00"
                        "</dhRegEvento><nProt>135240000000077</nProt></infEvento></retEvento>")
             .arg(sCStat, sChave, sTipo);
  return s + QStringLiteral("</retEnvEvento>");
}

QList<TPedidoFiscal> OperacoesFiscaisTeste::PedidosEm(const QString& sCaminho) const
{
  QList<TPedidoFiscal> l;
  for (const TPedidoFiscal& p : servidor.Pedidos)
    if (p.sCaminho == sCaminho.toLatin1())
      l.append(p);
  return l;
}

QString OperacoesFiscaisTeste::EventoRecebido(const QString& sCaminho) const
{
  const QList<TPedidoFiscal> l = PedidosEm(sCaminho);
  // Checked first because last() requires a non-empty list.
  return l.isEmpty() ? QString() : ElementoEnviado(l.last().baCorpo, "envEvento");
}

QString OperacoesFiscaisTeste::LeArquivo(const QString& sArquivo) const
{
  QFile f(Emitidas(sArquivo));
  // A file that can't be opened yields an empty text, as an empty file does.
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
