// Part prices of the server half: the price of a part by the valuation in use, the mark-up
// switch, the economic-batch discount and the history of public prices.
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/TributosComum.h"

#include "app/Aplicacao.h"
#include "app/MensagemCallback.h"
#include "db/Conexao.h"
#include "db/SQLDataSet.h"

using namespace Tributos;

// One query fetches all four prices and the valuation picks among them: "G" the warranty price,
// "M" or "R" the cost, anything else the mark-up or public price.
double TdmFuncoesGeraisServer::RetornaPrecoPublico(const QString& pValorizacao, bool pUsaPrecoMarkUp, int CodItem)
{
  // The numbers stand in the text, so that the price columns are read from the dealership's
  // price table like every query of the parts.
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_GARANTIA, PIE.PRECO_MARKUP, PIE.PRECO_CUSTO "
      "from PEC_ITEM_ESTOQUE PIE where PIE.EMPRESA = %1 and PIE.ITEM_ESTOQUE = %2"_qs.arg(pPvAplicacao->Empresa())
          .arg(CodItem));
  if (pValorizacao == u"G")
    return r.Real(0, u"PRECO_GARANTIA"_qs);
  if (pValorizacao == u"M" || pValorizacao == u"R")
    return r.Real(0, u"PRECO_CUSTO"_qs);
  // A mark-up price of 0 or less counts as not filled in: with mark-up 0 and public price 120, the
  // result is 120 even with the switch on.
  if (pUsaPrecoMarkUp && r.Real(0, u"PRECO_MARKUP"_qs) > 0)
    return r.Real(0, u"PRECO_MARKUP"_qs);
  return r.Real(0, u"PRECO_PUBLICO_ATUAL"_qs);
}

bool TdmFuncoesGeraisServer::UsaPrecoMarkUp(int pEmpresa, int pRevenda)
{
  return EhS(pPvConexao
                 ->Consulta(u"select USA_PRECO_MARKUP from PEC_PARAMETRO where EMPRESA = :EMPRESA "
                            "and REVENDA = :REVENDA"_qs,
                            Valores({{"EMPRESA", pEmpresa}, {"REVENDA", pRevenda}}))
                 .Texto(0, u"USA_PRECO_MARKUP"_qs));
}

double TdmFuncoesGeraisServer::DescontoLoteEconomico(int cod_item, int num_lote)
{
  // The number becomes part of a column name, so 3 reads DESCONTO_3; the limits keep it to
  // DESCONTO_1 through DESCONTO_5, and anything outside gives no discount.
  if (num_lote < 1 || num_lote > 5)
    return 0;
  const QString sColuna = u"DESCONTO_%1"_qs.arg(num_lote);
  return pPvConexao
      ->Consulta(
          u"select L.%1 from PEC_ITEM_ESTOQUE I inner join PEC_LOTE_ECONOMICO L on L.EMPRESA = I.EMPRESA "
          "and L.COD_LOTE = I.LOTE_ECONOMICO where I.EMPRESA = :EMPRESA and I.ITEM_ESTOQUE = :ITEM"_qs.arg(sColuna),
          Valores({{"EMPRESA", pPvAplicacao->Empresa()}, {"ITEM", cod_item}}))
      .Real(0, sColuna);
}

// Keeps one price per company, item and processing date: a second call on the same date replaces
// the first price instead of adding a row.
bool TdmFuncoesGeraisServer::GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco,
                                                 TDBXCallback* cbPfMensagem, bool bPfAgenda)
{
  // The price and the date are bound: no locale reaches the statement.
  const QVariantMap chave =
      Valores({{"EMPRESA", pEmpresa}, {"ITEM", pItemEstoque}, {"DATA", pPvAplicacao->DataProcessamento()}});
  try {
    const bool bExiste = !pPvConexao
                              ->Consulta(u"select 1 from PEC_PRECO_HISTORICO where EMPRESA = :EMPRESA "
                                         "and ITEM_ESTOQUE = :ITEM and DTA_PRECO = :DATA"_qs,
                                         chave)
                              .Vazio();
    TSQLDataSet* sds = Sds(u"sdsAux1"_qs);
    sds->Close();
    // Both statements use the same parameter names, so the code that binds them below serves the
    // update and the insert alike.
    sds->SetCommandText(bExiste ? u"update PEC_PRECO_HISTORICO set PRECO_PUBLICO = :PRECO where EMPRESA = :EMPRESA "
                                  "and ITEM_ESTOQUE = :ITEM and DTA_PRECO = :DATA"_qs
                                : u"insert into PEC_PRECO_HISTORICO (EMPRESA, ITEM_ESTOQUE, DTA_PRECO, PRECO_PUBLICO) "
                                  "values (:EMPRESA, :ITEM, :DATA, :PRECO)"_qs);
    // The key map fills three parameters; PRECO is not part of the key and is set separately.
    for (auto it = chave.cbegin(); it != chave.cend(); ++it)
      sds->Params().ParamByName(it.key()).SetValue(it.value());
    sds->Params().ParamByName(u"PRECO"_qs).SetValue(pPreco);
    sds->ExecSQL();
    return true;
  } catch (const std::exception& e) {
    // With bPfAgenda set or no callback given, the failure shows only in the false result, so such
    // callers must check it.
    if (!bPfAgenda && cbPfMensagem)
      cbPfMensagem->Execute(QJsonValue(u"mtError#$#Erro ao gravar o histórico de preço da peça.\n"_qs +
                                       QString::fromStdString(e.what())));
    return false;
  }
}
