// Invoice totals of the server half: the header totals summed from the items, whether a CFOP adds
// to the invoice total, the final-consumer flag and presence indicator of a sale, and the state
// of a customer.
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/TributosComum.h"

#include "app/Aplicacao.h"
#include "db/Conexao.h"
#include "db/SQLDataSet.h"

using namespace Tributos;

// The packet serves only to identify the invoice: its five key fields are read, and the totals
// come from the item rows in the database. Items must therefore be stored before this is called.
void TdmFuncoesGeraisServer::TotalizaNF(const TPacoteDados& cdsPCapa)
{
  TClientDataSet cds;
  cds.SetData(cdsPCapa);
  // One key set serves both the select and the update, so the parameter names have to stay the
  // same in the two statements. CONTADOR is fixed at 0 in both.
  const QVariantMap chave = Valores({{"EMPRESA", cds.FieldByName(u"EMPRESA"_qs)->Value()},
                                     {"REVENDA", cds.FieldByName(u"REVENDA"_qs)->Value()},
                                     {"NUMERO", cds.FieldByName(u"NUMERO_NOTA_FISCAL"_qs)->Value()},
                                     {"SERIE", cds.FieldByName(u"SERIE_NOTA_FISCAL"_qs)->Value()},
                                     {"TIPO", cds.FieldByName(u"TIPO_TRANSACAO"_qs)->Value()}});
  // A sum without grouping answers one row even for an invoice with no items, its sums then being
  // null. The inner coalesce makes a null item amount count as 0.
  const TResultadoConsulta s = pPvConexao->Consulta(
      u"select sum(coalesce(VAL_TOTAL_REAL_ITEM, 0)) TOTAL, sum(coalesce(VAL_IPI, 0)) IPI, "
      "sum(coalesce(BASE_ICMS, 0)) BASE_ICMS, sum(coalesce(VAL_ICMS, 0)) ICMS, "
      "sum(coalesce(VAL_BASE_ICM_RETIDO, 0)) BASE_RETIDO, sum(coalesce(VAL_ICMS_RETIDO, 0)) RETIDO "
      "from FAT_MOVIMENTO_ITEM where EMPRESA = :EMPRESA and REVENDA = :REVENDA and NUMERO_NOTA_FISCAL = :NUMERO "
      "and SERIE_NOTA_FISCAL = cast(:SERIE as varchar(60)) and TIPO_TRANSACAO = cast(:TIPO as varchar(60)) and CONTADOR = 0"_qs,
      chave);
  const double dIPI = s.Real(0, u"IPI"_qs);

  TSQLDataSet* sds = Sds(u"sdsAux1"_qs);
  sds->Close();
  sds->SetCommandText(u"update FAT_MOVIMENTO_CAPA set TOT_MERCADORIA = :TOTAL, VAL_BASE_ICMS = :BASE_ICMS, "
                      "VAL_ICMS = :ICMS, VAL_BASE_ICM_RETIDO = :BASE_RETIDO, VAL_ICMS_RETIDO = :RETIDO, "
                      "TOT_IPI = :IPI, CALCULAR_IPI = :CALCULAR_IPI where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
                      "and NUMERO_NOTA_FISCAL = :NUMERO and SERIE_NOTA_FISCAL = cast(:SERIE as varchar(60)) and "
                      "TIPO_TRANSACAO = cast(:TIPO as varchar(60)) "
                      "and CONTADOR = 0"_qs);
  for (auto it = chave.cbegin(); it != chave.cend(); ++it)
    sds->Params().ParamByName(it.key()).SetValue(it.value());
  // Each name is both a column alias of the select and a parameter of the update, so a renamed
  // total must change in both statements and in this list.
  for (const char* pSoma : {"TOTAL", "BASE_ICMS", "ICMS", "BASE_RETIDO", "RETIDO", "IPI"})
    sds->Params().ParamByName(QString::fromLatin1(pSoma)).SetValue(s.Real(0, QString::fromLatin1(pSoma)));
  // The small tolerance keeps a floating-point residue from counting as tax: a sum of 0.0004 gives
  // "N", one of 0.01 gives "S".
  sds->Params().ParamByName(u"CALCULAR_IPI"_qs).SetValue(dIPI <= 0.001 ? u"N"_qs : u"S"_qs);
  sds->ExecSQL();
}

int TdmFuncoesGeraisServer::RetornaIndTotCFOP(int pEmpresa, int pRevenda, int pCFOP)
{
  const TResultadoConsulta r =
      pPvConexao->Consulta(u"select coalesce(INDTOT, 1) INDTOT from FAT_CODFISCAL_OPERACAO where EMPRESA = :EMPRESA "
                           "and REVENDA = :REVENDA and CODFISCAL_OPERACAO = :CFOP"_qs,
                           Valores({{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}, {"CFOP", pCFOP}}));
  // A CFOP with no row counts as 1, the same as a null INDTOT, while TestaSomarAoTotalNF in the
  // client half answers false for a missing row. A stored value is returned as it is, not reduced
  // to 0 or 1.
  return r.Vazio() ? 1 : r.Inteiro(0, u"INDTOT"_qs);
}

void TdmFuncoesGeraisServer::RetornaIndicadorPresencaConsumidorFinal(int PEmpresa, int PRevenda, int PContato,
                                                                     const QString& POrigem, int& PIndicadorPresenca,
                                                                     bool& PConsumidorFinal)
{
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select CONSUMIDOR_FINAL, INDICADOR_PRESENCA from FAT_DADO_ADICIONAL where EMPRESA = :EMPRESA "
      "and REVENDA = :REVENDA and CONTATO = :CONTATO and ORIGEM = cast(:ORIGEM as varchar(60))"_qs,
      Valores({{"EMPRESA", PEmpresa}, {"REVENDA", PRevenda}, {"CONTATO", PContato}, {"ORIGEM", POrigem}}));
  // A sale without additional data counts as one to a final consumer, with presence indicator 0.
  // Once the row exists, only "S" gives true; a null or another letter gives false.
  PConsumidorFinal = r.Vazio() || r.Texto(0, u"CONSUMIDOR_FINAL"_qs) == u"S";
  PIndicadorPresenca = r.Vazio() ? 0 : r.Inteiro(0, u"INDICADOR_PRESENCA"_qs);
}

QString TdmFuncoesGeraisServer::RetornaUFCliente(int Empresa, int Revenda, int Cliente)
{
  // The dealership is joined on the parameters alone, not on a customer column, so its state comes
  // in the same row as a fallback. If either the customer or the dealership is missing there is no
  // row, and the answer is empty.
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select C.ENDERECO_MALA, C.UF_ENTREGA, C.UF_COBRANCA, R.UF from FAT_CLIENTE C inner join GER_REVENDA R "
      "on R.EMPRESA = :EMPRESA and R.REVENDA = :REVENDA where C.CLIENTE = :CLIENTE"_qs,
      Valores({{"EMPRESA", Empresa}, {"REVENDA", Revenda}, {"CLIENTE", Cliente}}));
  if (r.Vazio())
    return QString();
  const int iEndereco = r.Inteiro(0, u"ENDERECO_MALA"_qs);
  // ENDERECO_MALA 1 picks the delivery state and 2 the billing state; any other value goes
  // straight to the dealership's. A blank choice falls back too: 2 with an empty UF_COBRANCA and a
  // dealership in SP answers "SP".
  const QString sUF = iEndereco == 1   ? r.Texto(0, u"UF_ENTREGA"_qs).trimmed()
                      : iEndereco == 2 ? r.Texto(0, u"UF_COBRANCA"_qs).trimmed()
                                       : QString();
  return sUF.isEmpty() ? r.Texto(0, u"UF"_qs).trimmed() : sUF;
}
