// Invoice totals of the client half: whether a CFOP adds to the invoice total, and the spreading
// of the freight, insurance, packing and financial charges of a sale over its item lines.
#include "modules/funcoes/FuncoesGerais.h"
#include "modules/funcoes/TributosComum.h"

#include "app/Aplicacao.h"
#include "app/Dialogos.h"
#include "db/Conexao.h"

#include <array>
#include <cmath>

using namespace Tributos;

bool TFuncoesGeraisTotais::TestaSomarAoTotalNF(const QString& pCodCFO)
{
  bool bNumero = false;
  const int iCFOP = pCodCFO.trimmed().toInt(&bNumero);
  if (!bNumero)
    return false;
  const TResultadoConsulta r = pPvConexao->Consulta(
      u"select coalesce(INDTOT, 1) INDTOT from FAT_CODFISCAL_OPERACAO where EMPRESA = :EMPRESA "
      "and REVENDA = :REVENDA and CODFISCAL_OPERACAO = :CFOP"_qs,
      Valores({{"EMPRESA", pPvAplicacao->Empresa()}, {"REVENDA", pPvAplicacao->Revenda()}, {"CFOP", iCFOP}}));
  return !r.Vazio() && r.Inteiro(0, u"INDTOT"_qs) == 1;
}

void TFuncoesGeraisTotais::RateioDadosAdicionais(TClientDataSet* dtsTabelaRateio, int PContato, const QString& POrigem,
                                                 const QString& PEmpresa, const QString& PRevenda, double PTotalPecas,
                                                 const QString& QuantidadeQTde)
{
  // The four amounts, in the order their fields are filled.
  static const std::array<const char*, 4> aCampos{"VAL_FRETE", "VAL_SEGURO", "VAL_EMBALAGEM",
                                                  "VAL_ENCARGOS_FINANCEIROS"};
  // The order in which their remainders go to the lines: freight, packing, insurance, charges.
  static const std::array<size_t, 4> aOrdemResto{0, 2, 1, 3};
  TClientDataSet* cds = dtsTabelaRateio;
  try {
    const bool bSelecao = QuantidadeQTde == u"QL";
    TField* fldUnitario = cds->FieldByName(u"VAL_UNITARIO"_qs);
    TField* fldDesconto = cds->FieldByName(u"VAL_DESCONTO"_qs);
    double T = PTotalPecas;
    if (bSelecao) {
      T = 0;
      TField* fldQuantidade = cds->FieldByName(u"QUANTIDADE"_qs);
      for (cds->First(); !cds->Eof(); cds->Next())
        T += R2(fldQuantidade->AsFloat() * fldUnitario->AsFloat() - fldDesconto->AsFloat());
    }

    const TResultadoConsulta ad = pPvConexao->Consulta(
        u"select VAL_FRETE, VAL_SEGURO, VAL_EMBALAGEM, VAL_ENCARGOS_FINANCEIROS from FAT_DADO_ADICIONAL "
        "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO and ORIGEM = cast(:ORIGEM as varchar(60))"_qs,
        Valores({{"EMPRESA", Codigo(PEmpresa)},
                 {"REVENDA", Codigo(PRevenda)},
                 {"CONTATO", PContato},
                 {"ORIGEM", POrigem}}));
    std::array<double, 4> aValores{};
    for (size_t i = 0; i < aCampos.size(); ++i)
      aValores[i] = ad.Real(0, QString::fromLatin1(aCampos[i]));

    if (std::fabs(T) <= 0.001)
      return;
    // The selected lines of a larger sale carry only their share of its amounts.
    if (bSelecao && T < PTotalPecas)
      for (double& dValor : aValores)
        if (dValor > 0)
          dValor = R2(dValor * (T * 100 / PTotalPecas / 100));

    // A line's value: its invoice total for an origin with "L", else quantity times unit value,
    // less the discount.
    TField* fldBase = POrigem.contains(u'L')
                          ? cds->FieldByName(u"VAL_TOTAL_NOTA_ITEM"_qs)
                          : cds->FieldByName(QuantidadeQTde.startsWith(u'Q') ? u"QUANTIDADE"_qs : u"QTDE"_qs);
    const bool bPorTotal = POrigem.contains(u'L');
    const auto ValorLinha = [&] {
      return R2((bPorTotal ? fldBase->AsFloat() : fldBase->AsFloat() * fldUnitario->AsFloat()) -
                fldDesconto->AsFloat());
    };
    std::array<TField*, 4> aFld{};
    for (size_t i = 0; i < aCampos.size(); ++i)
      aFld[i] = cds->FieldByName(QString::fromLatin1(aCampos[i]));
    std::array<double, 4> aSomas{};
    for (cds->First(); !cds->Eof(); cds->Next()) {
      const double v = ValorLinha();
      cds->Edit();
      for (size_t i = 0; i < aCampos.size(); ++i) {
        const double dParte = R2(v * 100 / T / 100 * aValores[i]);
        aFld[i]->SetAsFloat(dParte);
        aSomas[i] += dParte;
      }
      cds->Post();
    }

    // The rounding remainders: each to the first line that carries that amount, else to the first
    // line that has a value, so that the lines add up to the amount.
    std::array<double, 4> aRestos{};
    bool bHaResto = false;
    for (size_t i = 0; i < aCampos.size(); ++i)
      if (std::fabs(aValores[i] - aSomas[i]) > 0.005) {
        aRestos[i] = R2(aValores[i] - aSomas[i]);
        bHaResto = true;
      }
    if (!bHaResto)
      return;
    for (bool bSoComParte : {true, false}) {
      for (cds->First(); !cds->Eof(); cds->Next()) {
        for (size_t i : aOrdemResto) {
          if (aRestos[i] == 0)
            continue;
          TField* fld = aFld[i];
          const bool bRecebe = bSoComParte ? fld->AsFloat() != 0 : ValorLinha() != 0;
          if (!bRecebe)
            continue;
          cds->Edit();
          fld->SetAsFloat(R2(fld->AsFloat() + aRestos[i]));
          cds->Post();
          aRestos[i] = 0;
        }
      }
    }
  } catch (const std::exception& e) {
    MensagemDlg(u"Erro ao realizar o rateio dos dados adicionais - "_qs + QString::fromStdString(e.what()), mtError,
                mbOK);
  }
}
