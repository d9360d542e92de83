// Individual discounts of parts (which rule a new price breaks), promotion prices with their
// cache of the day's promotions, and the markup-price switch of the user's department.
#include "modules/geral/Geral.h"

#include "app/Aplicacao.h"
#include "app/Arredonda.h"
#include "db/Conexao.h"

namespace {

// Judges the price a discount gives a part, finds promotion prices and decides whether markup
// prices are in use. Desconto_Individual first has DefinirUtilizaPrecoMarkup refresh
// bpvUsaPrecoMarkUp, then reads the part's values, and asks ItemEmPromocao for a reference price
// when the part carries a rule of its own. ItemEmPromocao keeps the promotion list of the last
// company, dealership, department and date in members, so a repeated call with the same key
// queries just the item prices. The TGeralPecas overloads forward to the server half and hand the
// date over as text in the format below.
const QString FormatoDataDesconto = QStringLiteral("dd/MM/yyyy");

// The values of a part a discount is judged by.
struct TValoresItem
{
  double p = 0; // public price
  double m = 0; // markup price
  // A maximum of 0.009 or less counts as no limit.
  double x = 0; // maximum discount
  // Stays 0, like the quantity, when the values come from the lot or the discount group; the
  // average cost check then has no cost to compare with.
  double v = 0; // stock value
  double k = 0; // stock quantity
};

} // namespace

// Returns 0 when the discount is accepted, 1 above the part's maximum, 2 above the user's
// percentage, 3 below average cost, 5 to 7 against the part's own rule, 8 above the customer's
// percentage and 9 above the segment's; 4 means not judged. The checks run in sequence and a later
// one overwrites the code of an earlier one, so their order decides which broken rule the caller
// sees.
int TdmGeralServer::Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca,
                                        bool VerificarPermissaoItem, int Nro_cliente, int Politica,
                                        const QString& OrigemContato)
{
  const TAplicacao& apl = *pPvAplicacao;
  const int e = apl.Empresa();
  const int r = apl.Revenda();
  const double Pct = Pct_Desconto;
  const QVariantMap mapEmpresaRevenda{{QStringLiteral("EMPRESA"), e}, {QStringLiteral("REVENDA"), r}};

  // All columns are selected and the field index is tested first, so a table without
  // CONSISTE_DESC_LOTE just leaves the lot check off.
  const TResultadoConsulta Parametro = pPvConexao->Consulta(
      QStringLiteral("select * from PEC_PARAMETRO where EMPRESA = :EMPRESA and REVENDA = :REVENDA"), mapEmpresaRevenda);
  const bool bLote = !Parametro.Vazio() && Parametro.IndiceCampo(QStringLiteral("CONSISTE_DESC_LOTE")) >= 0 &&
                     Parametro.Texto(0, QStringLiteral("CONSISTE_DESC_LOTE")).trimmed() == u"S";
  // Must run before the base price is chosen, which reads the switch it sets.
  DefinirUtilizaPrecoMarkup(apl.DepartamentoUsuario());

  // A percentage up to 100 replaces this start value below; above 100 it stays 4 unless the cost
  // check or the part's rule changes it.
  int iResultado = 4;
  if (Item_Estoque <= 0)
    return iResultado;

  const QVariantMap mapItem{{QStringLiteral("EMPRESA"), e}, {QStringLiteral("ITEM"), Item_Estoque}};
  TValoresItem it;
  // Fallback for both branches below: takes the maximum discount from the part's discount group.
  auto porGrupo = [&] {
    const TResultadoConsulta Grupo = pPvConexao->Consulta(
        QStringLiteral("select PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_MARKUP, PGD.PCT_DESCONTO_VENDA from "
                       "PEC_ITEM_ESTOQUE PIE, PEC_GRUPO_DESCONTO PGD where PIE.EMPRESA = :EMPRESA and "
                       "PIE.ITEM_ESTOQUE = :ITEM and PGD.EMPRESA = PIE.EMPRESA and "
                       "PGD.GRUPO_DESCONTO = PIE.GRUPO_DESCONTO"),
        mapItem);
    it = {Grupo.Real(0, QStringLiteral("PRECO_PUBLICO_ATUAL")), Grupo.Real(0, QStringLiteral("PRECO_MARKUP")),
          Grupo.Real(0, QStringLiteral("PCT_DESCONTO_VENDA")), 0, 0};
  };
  if (bLote) {
    // The join gives no row for a part whose LOTE_ECONOMICO matches no lot, and the discount group
    // then decides.
    const TResultadoConsulta Lote = pPvConexao->Consulta(
        QStringLiteral("select PIE.PRECO_PUBLICO_ATUAL, PIE.PRECO_MARKUP, PLE.DESCONTO_MAXIMO from PEC_ITEM_ESTOQUE "
                       "PIE, PEC_LOTE_ECONOMICO PLE where PIE.EMPRESA = :EMPRESA and PIE.ITEM_ESTOQUE = :ITEM and "
                       "PLE.EMPRESA = PIE.EMPRESA and PLE.COD_LOTE = PIE.LOTE_ECONOMICO"),
        mapItem);
    if (Lote.Vazio())
      porGrupo();
    else
      it = {Lote.Real(0, QStringLiteral("PRECO_PUBLICO_ATUAL")), Lote.Real(0, QStringLiteral("PRECO_MARKUP")),
            Lote.Real(0, QStringLiteral("DESCONTO_MAXIMO")), 0, 0};
  } else {
    TSQLDataSet* sds = Sds(QStringLiteral("sdsItemGPDesconto"));
    sds->Close();
    sds->Params().ParamByName(QStringLiteral("Empresa")).SetValue(e);
    sds->Params().ParamByName(QStringLiteral("Revenda")).SetValue(r);
    sds->Params().ParamByName(QStringLiteral("Item_Estoque")).SetValue(Item_Estoque);
    sds->Open();
    // Kept in a variable because the dataset is closed before the fallback is chosen.
    const bool bTem = !sds->Eof();
    if (bTem) {
      // Finds a column by name in any letter case; a missing column or a null value gives 0, which
      // the checks below treat as not set.
      auto valor = [sds](const char* sCampo) {
        for (int i = 0; i < int(sds->Campos().size()); ++i)
          if (sds->Campos()[size_t(i)].Name.compare(QLatin1String(sCampo), Qt::CaseInsensitive) == 0)
            return sds->Valor(i).isValid() ? sds->Valor(i).toDouble() : 0.0;
        return 0.0;
      };
      it = {valor("PRECO_PUBLICO_ATUAL"), valor("PRECO_MARKUP"), valor("PCT_DESCONTO_VENDA"), valor("VAL_ESTOQUE"),
            valor("QTD_CONTABIL")};
    }
    sds->Close();
    if (!bTem)
      porGrupo();
  }

  // The price after the percentage (above 100: that percentage of the base, an increase).
  double d;
  // A price passed in goes first, then the markup price if the switch is on and the part has one,
  // then the public price.
  const double dBase = Vlr_Peca > 0 ? Vlr_Peca : (bpvUsaPrecoMarkUp && it.m > 0 ? it.m : it.p);
  // On a base of 200, 15 percent gives 30 and then a price of 170, while 120 percent gives 240 and
  // is left as it is.
  d = dBase * Pct / 100;
  if (Pct <= 100)
    d = dBase - d;

  if (Pct <= 100) {
    // The part's maximum is tested before the user's, so a discount over both returns 1.
    if (Pct > it.x && it.x > 0.009)
      iResultado = 1;
    else if (Pct - apl.Pct_Usuario() > 0.00001)
      iResultado = 2;
    else
      iResultado = 0;
  }
  // A value of 900 for 40 pieces costs 22.50 each, so a price of 20 returns 3. Without a positive
  // value and quantity the cost is 0, which no price from 0 up can fall below.
  const double dCustoMedio = it.v > 0 && it.k > 0 ? Arredonda(it.v / it.k, -2) : 0;
  if (dCustoMedio - d > 0.001)
    iResultado = 3;

  if (VerificarPermissaoItem) {
    const QString sRegra = pPvConexao
                               ->Consulta(QStringLiteral("select ACRESCIMO_DESCONTO from PEC_ITEM_ESTOQUE where "
                                                         "EMPRESA = :EMPRESA and ITEM_ESTOQUE = :ITEM"),
                                          mapItem)
                               .Texto(0, QStringLiteral("ACRESCIMO_DESCONTO"))
                               .trimmed();
    if (!sRegra.isEmpty()) {
      // Under a price policy the price passed in is the reference, otherwise the public price; a
      // promotion running on the processing date replaces either.
      double dReferencia = Politica != 0 ? Vlr_Peca : it.p;
      double dPromocao = 0;
      if (ItemEmPromocao(e, r, Item_Estoque, dPromocao, apl.DataProcessamento().toString(FormatoDataDesconto)) > 0)
        dReferencia = dPromocao;
      // N refuses at any price, D refuses a price above the reference and A one below it. With a
      // reference of 100 and a price of 90, D passes and A returns 7. Passing the rule turns 4
      // into 0 but does not clear codes 1 to 3.
      if (sRegra == u"N")
        iResultado = 5;
      else if (sRegra == u"D" && d > dReferencia)
        iResultado = 6;
      else if (sRegra == u"A" && d < dReferencia)
        iResultado = 7;
      else if (iResultado == 4)
        iResultado = 0;
    } else if (iResultado == 4) {
      iResultado = 0;
    }
    if (Nro_cliente > 0 && Pct <= 100) {
      const double dCliente = pPvConexao
                                  ->Consulta(QStringLiteral("select PCT_DESCONTO from FAT_CLIENTE where CLIENTE = :C"),
                                             {{QStringLiteral("C"), Nro_cliente}})
                                  .Real(0, QStringLiteral("PCT_DESCONTO"));
      // A customer percentage of 0 sets no limit. With 5 on the customer, a discount of 8 returns
      // 8, whatever code stood before.
      if (dCliente > 0 && dCliente < Pct)
        iResultado = 8;
    }
  }

  // Runs even without VerificarPermissaoItem, but gives way to code 8, so the customer's own limit
  // outranks the segment's.
  if (Nro_cliente > 0 && Pct <= 100 && OrigemContato == u"P" && iResultado != 8) {
    const double dSegmento =
        pPvConexao
            ->Consulta(QStringLiteral("select FS.PCTO_DESC_PERMITIDO from FAT_CLIENTE FC, FAT_SEGMENTO FS where "
                                      "FC.CLIENTE = :C and FS.SEGMENTO = FC.SEGMENTO_PADRAO"),
                       {{QStringLiteral("C"), Nro_cliente}})
            .Real(0, QStringLiteral("PCTO_DESC_PERMITIDO"));
    if (dSegmento > 0 && dSegmento < Pct)
      iResultado = 9;
  }
  return iResultado;
}

// Returns the number of the first promotion, in PROMOCAO order, that holds the part, even if a
// later one is cheaper. Without one it returns 0 and leaves PrecoPromocao untouched.
int TdmGeralServer::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao,
                                   const QString& PData)
{
  // Ten characters cover the date, so a time written after it is ignored.
  const QDate dData = QDate::fromString(PData.left(10), FormatoDataDesconto);
  const QDateTime tData(dData, QTime(0, 0));
  // The department is a member set from outside, so it belongs to the key: changing it rebuilds
  // the list on the next call.
  if (PEmpresa != iPvEmpresaPromocaoAnt || PRevenda != iPvRevendaPromocaoAnt ||
      sPbDepartamentoPromocao != sPvDepartamentoPromocaoAnt || tData != tLcDataPromocaoAnt) {
    iPvEmpresaPromocaoAnt = PEmpresa;
    iPvRevendaPromocaoAnt = PRevenda;
    sPvDepartamentoPromocaoAnt = sPbDepartamentoPromocao;
    tLcDataPromocaoAnt = tData;
    sPvPromocoes.clear();
    // Both ends of the period count as promotion days.
    const TResultadoConsulta Promocoes = pPvConexao->Consulta(
        QStringLiteral("select PROMOCAO, DEPARTAMENTOS_VALIDADE from PEC_PROMOCAO where EMPRESA = :EMPRESA and "
                       "REVENDA = :REVENDA and DTA_INICIO <= :DATA and DTA_FIM >= :DATA order by PROMOCAO"),
        {{QStringLiteral("EMPRESA"), PEmpresa},
         {QStringLiteral("REVENDA"), PRevenda},
         {QStringLiteral("DATA"), dData}});
    for (qsizetype i = 0; i < Promocoes.Quantidade(); ++i) {
      // With no department set, promotions of all departments are taken.
      if (!sPbDepartamentoPromocao.isEmpty() &&
          !EncontrouCampo(Promocoes.Texto(i, QStringLiteral("DEPARTAMENTOS_VALIDADE")), sPbDepartamentoPromocao))
        continue;
      sPvPromocoes << Promocoes.Texto(i, QStringLiteral("PROMOCAO"));
    }
  }
  for (const QString& sPromocao : sPvPromocoes) {
    const TResultadoConsulta Preco = pPvConexao->Consulta(
        QStringLiteral("select PRECO_PROMOCAO from PEC_ITEM_PROMOCAO where EMPRESA = :EMPRESA and REVENDA = :REVENDA "
                       "and PROMOCAO = :PROMOCAO and ITEM_ESTOQUE = :ITEM"),
        {{QStringLiteral("EMPRESA"), PEmpresa},
         {QStringLiteral("REVENDA"), PRevenda},
         {QStringLiteral("PROMOCAO"), sPromocao.toInt()},
         {QStringLiteral("ITEM"), CodigoInterno}});
    if (!Preco.Vazio()) {
      PrecoPromocao = Preco.Real(0, QStringLiteral("PRECO_PROMOCAO"));
      return sPromocao.toInt();
    }
  }
  return 0;
}

void TdmGeralServer::DefinirUtilizaPrecoMarkup(int Departamento)
{
  const TAplicacao& apl = *pPvAplicacao;
  const TResultadoConsulta Parametro = pPvConexao->Consulta(
      QStringLiteral("select USA_PRECO_MARKUP, DEPTOS_USAM_PRECO_MARCKUP from PEC_PARAMETRO where EMPRESA = :EMPRESA "
                     "and REVENDA = :REVENDA"),
      {{QStringLiteral("EMPRESA"), apl.Empresa()}, {QStringLiteral("REVENDA"), apl.Revenda()}});
  const bool bUsa = Parametro.Texto(0, QStringLiteral("USA_PRECO_MARKUP")).trimmed() == u"S";
  // Stands as the result if one of the returns below is taken; the department list can only switch
  // it off.
  bpvUsaPrecoMarkUp = bUsa;
  // A user with this function keeps markup prices whatever the department.
  if (bUsa && PermissaoFuncao(apl.Usuario(), 566))
    return;
  const QString sDepartamentos = Parametro.Texto(0, QStringLiteral("DEPTOS_USAM_PRECO_MARCKUP")).trimmed();
  // An empty list puts no limit on departments.
  if (!bUsa || sDepartamentos.isEmpty())
    return;
  // The department must be one of the list (numbers separated by commas) and exist.
  bool bNaLista = false;
  // toInt gives 0 for text that is no number, so without bNumero a blank entry would match
  // department 0.
  for (const QString& sItem : sDepartamentos.split(u','))
    if (bool bNumero = false; sItem.trimmed().toInt(&bNumero) == Departamento && bNumero)
      bNaLista = true;
  bpvUsaPrecoMarkUp =
      bNaLista && !pPvConexao
                       ->Consulta(QStringLiteral("select DEPARTAMENTO from GER_DEPARTAMENTO where EMPRESA = :EMPRESA "
                                                 "and REVENDA = :REVENDA and DEPARTAMENTO = :DEPARTAMENTO"),
                                  {{QStringLiteral("EMPRESA"), apl.Empresa()},
                                   {QStringLiteral("REVENDA"), apl.Revenda()},
                                   {QStringLiteral("DEPARTAMENTO"), Departamento}})
                       .Vazio();
}

// Exactly S rounds; any other text, an empty one included, cuts the decimals off.
double TdmGeralServer::ArredondaUmValor(const QString& PTipoArredondamento, double PValor)
{
  return PTipoArredondamento == u"S" ? Arredonda(PValor, -2) : TruncaDecimais(2, PValor);
}

// ---- client half ---------------------------------------------------------------------------

int TGeralPecas::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao)
{
  return ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, PrecoPromocao, pPvAplicacao->DataProcessamento());
}

int TGeralPecas::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao,
                                const QDate& PData)
{
  return pPvServidor->ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, PrecoPromocao,
                                     PData.toString(FormatoDataDesconto));
}

int TGeralPecas::ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno)
{
  double dDescartado = 0;
  return ItemEmPromocao(PEmpresa, PRevenda, CodigoInterno, dDescartado);
}

// ---- origin price policy ------------------------------------------------------------------

bool TdmGeralServer::BuscaPoliticaOrigem(int Empresa, int Revenda, double& Percentual, const QString& Origem)
{
  // Cleared first, so a false return leaves 0 and not the caller's old value.
  Percentual = 0;
  const TResultadoConsulta Parametro = pPvConexao->Consulta(
      QStringLiteral("SELECT UTILIZA_POLITICA_ORIGEM_PC_IT,\r PER_ORIGEM_NACIONAL_PC_IT, \r PER_ORIGEM_IMPORTADO_PC_IT "
                     "\rFROM PEC_PARAMETRO \rWHERE EMPRESA = :EMPRESA\rAND REVENDA = :REVENDA"),
      {{QStringLiteral("EMPRESA"), Empresa}, {QStringLiteral("REVENDA"), Revenda}});
  if (Parametro.Vazio() || Parametro.Texto(0, QStringLiteral("UTILIZA_POLITICA_ORIGEM_PC_IT")) != u"S")
    return false;
  Percentual = Parametro.Real(0, Origem == u"I" ? QStringLiteral("PER_ORIGEM_IMPORTADO_PC_IT")
                                                : QStringLiteral("PER_ORIGEM_NACIONAL_PC_IT"));
  // True even for a percentage of 0, so the caller can tell a policy of 0 from no policy.
  return true;
}
