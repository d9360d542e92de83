// Server half: the data behind the workstation helpers (folders of vehicles and proposals,
// customer images) and behind the lookups and brand-programme switches of the client half.
// Values reach the statements as bound parameters.
#include "modules/funcoes/FuncoesGeraisServer.h"

#include "db/Conexao.h"

namespace {

// A stored number text (CPF, CNPJ) as a number; 0 when empty or not digits.
qint64 NumeroDocumento(const QString& s)
{
  // The flag tells whether the whole text was a number, so "00123" gives 123 without its leading
  // zeros, while a text with punctuation such as "12.345-6" fails and gives 0.
  bool bNumero = false;
  const qint64 i = s.trimmed().toLongLong(&bNumero);
  return bNumero ? i : 0;
}

} // namespace

QString TdmFuncoesGeraisServer::DirPastaAnexos(int pEmpresa, int pRevenda)
{
  // The setting belongs to one company and dealership pair. The trim keeps blanks stored around
  // the path out of the result.
  return pPvConexao
      ->Consulta(u"select DIR_PASTA_ANEXOS from VEI_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"_qs,
                 {{u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}})
      .Texto(0, u"DIR_PASTA_ANEXOS"_qs)
      .trimmed();
}

QString TdmFuncoesGeraisServer::DirPastaDocVinculado(int pEmpresa, int pRevenda)
{
  return pPvConexao
      ->Consulta(
          u"select DIR_PASTA_DOC_VINCULADO from VEI_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"_qs,
          {{u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}})
      .Texto(0, u"DIR_PASTA_DOC_VINCULADO"_qs)
      .trimmed();
}

TdmFuncoesGeraisServer::TParametrosImagem TdmFuncoesGeraisServer::ParametrosImagem(int pEmpresa, int pRevenda)
{
  // One query reads the four settings together. Unlike the two folder functions above, the texts
  // are returned untrimmed.
  const TResultadoConsulta r =
      pPvConexao->Consulta(u"select DIR_IMAGEM_CLIENTE, DIR_IMAGEM_NOTA_FISCAL, SEPARADOR_IMAGEM, TERMINACAO_IMAGEM"
                           " from GER_REVENDA where EMPRESA = :EMPRESA and REVENDA = :REVENDA"_qs,
                           {{u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}});
  // The values fill TParametrosImagem by position, in the order of its fields. They are all texts,
  // so a swapped pair would still compile.
  return {r.Texto(0, u"DIR_IMAGEM_CLIENTE"_qs), r.Texto(0, u"DIR_IMAGEM_NOTA_FISCAL"_qs),
          r.Texto(0, u"SEPARADOR_IMAGEM"_qs), r.Texto(0, u"TERMINACAO_IMAGEM"_qs)};
}

qint64 TdmFuncoesGeraisServer::NumeroCPFCNPJCliente(int PCliente)
{
  // The left joins keep the customer's row when one of the two person tables has none for it.
  const TResultadoConsulta r = pPvConexao->Consulta(u"select PF.CPF, PJ.CGC from FAT_CLIENTE C"
                                                    " left join FAT_PESSOA_FISICA PF on (PF.CLIENTE = C.CLIENTE)"
                                                    " left join FAT_PESSOA_JURIDICA PJ on (PJ.CLIENTE = C.CLIENTE)"
                                                    " where C.CLIENTE = :CLIENTE"_qs,
                                                    {{u"CLIENTE"_qs, PCliente}});
  // A missing or non-numeric document counts as 0, so the sum is simply the number of the one that
  // is filled in: 0 + 12345 gives 12345.
  return NumeroDocumento(r.Texto(0, u"CPF"_qs)) + NumeroDocumento(r.Texto(0, u"CGC"_qs));
}

QList<int> TdmFuncoesGeraisServer::EmpresasDuplicacao(int PEmpresaOrigem)
{
  // The EMPRESA_MASTER condition is part of the query, so a company that is not marked as master
  // yields no destinations even when its list is filled.
  const QString sDestinos =
      pPvConexao
          ->Consulta(u"select EMPRESAS_DESTINO from GER_EMPRESA where EMPRESA = :EMPRESA and EMPRESA_MASTER = 'S'"_qs,
                     {{u"EMPRESA"_qs, PEmpresaOrigem}})
          .Texto(0, u"EMPRESAS_DESTINO"_qs);
  QList<int> lEmpresas;
  // Splitting an empty text still gives one empty piece, which toInt would turn into company 0;
  // hence the early return.
  if (sDestinos.isEmpty())
    return lEmpresas;
  // Blanks around the commas are allowed: "2, 3" gives 2 and 3, in the stored order.
  for (const QString& sPeca : sDestinos.split(u','))
    lEmpresas.append(sPeca.trimmed().toInt());
  return lEmpresas;
}

QString TdmFuncoesGeraisServer::UtilizaSalesForce(int pEmpresa, int pRevenda)
{
  // The stored text is returned as it is; deciding which value means "on" is left to the caller.
  return pPvConexao
      ->Consulta(u"select UTILIZA_SALES_FORCE from FOR_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"_qs,
                 {{u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}})
      .Texto(0, u"UTILIZA_SALES_FORCE"_qs);
}

QString TdmFuncoesGeraisServer::UtilizaAgendamentoOnlineFCA(int pEmpresa, int pRevenda)
{
  return pPvConexao
      ->Consulta(u"select UTILIZA_AGENDAMENTO_ONLINE_FCA from FCA_PARAMETRO"
                 " where EMPRESA = :EMPRESA and REVENDA = :REVENDA"_qs,
                 {{u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}})
      .Texto(0, u"UTILIZA_AGENDAMENTO_ONLINE_FCA"_qs);
}

QString TdmFuncoesGeraisServer::RetornaCodigoMD5(const QString& sUF)
{
  // The dealership's state first, "SP" when that state has no row.
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select UF, CODIGO_MD5 from GER_DADOS_PAF_ECF where UF = :UF or UF = 'SP'"_qs, {{u"UF"_qs, sUF}});
  // The query may return two rows and sets no order, so the row is found by its state and not by
  // its position.
  qsizetype iLinha = r.Localiza(u"UF"_qs, sUF);
  // For "RJ" with only an "SP" row stored, the first search gives a negative index and this one
  // finds the substitute.
  if (iLinha < 0)
    iLinha = r.Localiza(u"UF"_qs, u"SP"_qs);
  // An empty text means that neither the state asked for nor "SP" has a row.
  return iLinha < 0 ? QString() : r.Texto(iLinha, u"CODIGO_MD5"_qs);
}

int TdmFuncoesGeraisServer::UltimoNroLancamento(int pEmpresa, int pRevenda, int pContato)
{
  // max without grouping returns one row even when nothing matches; ULTIMO is then null.
  const TResultadoConsulta r =
      pPvConexao->Consulta(u"select max(NRO_LANCAMENTO) ULTIMO from OFI_PECA_SOLICITADA"
                           " where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO"_qs,
                           {{u"EMPRESA"_qs, pEmpresa}, {u"REVENDA"_qs, pRevenda}, {u"CONTATO"_qs, pContato}});
  return r.Inteiro(0, u"ULTIMO"_qs);
}
