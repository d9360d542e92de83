// Workshop operations of the client half: the grid of diagnostic trouble codes (DTC) of a
// workshop order, the inspection check-list for printing and the negative value of an account.
#include "modules/funcoes/FuncoesGerais.h"

#include "app/Aplicacao.h"
#include "app/Arredonda.h"

#include <QLineEdit>

namespace {

// Code columns per system. The loops below run from 1 to this number and build the field names
// from it, so raising it requires matching COD_DTC_ fields in the source and destination datasets.
constexpr int iCodigosDTC = 6;

struct TSistemaDTC
{
  // Key that ties a grid row to its stored record through TIPO_DTC. VerificaDTC also tests these
  // numbers directly, so renumbering a system changes which ones it checks.
  int iTipo;
  const char* pDescricao;
};

// The systems of the vehicle, one grid row each.
const TSistemaDTC aSistemasDTC[] = {
    {1, "Motor & Câmbio (PCM) - KOEO"},
    {2, "Motor & Câmbio (PCM) - KOEC"},
    {3, "Motor & Câmbio (PCM) - KOER"},
    {4, "Carroceria"},
    {5, "Chassis"},
    {6, "Comunicação"},
    {7, "Outros"},
};

// The grid and the stored record name the same code differently: for 1, the grid has DTC1 and the
// record COD_DTC_1.
QString CampoGrade(int i) { return u"DTC"_qs + QString::number(i); }
QString CampoGravado(int i) { return u"COD_DTC_"_qs + QString::number(i); }

// A system counts as empty only when none of its codes has text. AtualizaDTC relies on this to
// decide whether a record should exist.
bool CodigosVazios(const QVariantList& lCodigos)
{
  for (const QVariant& v : lCodigos)
    if (!ValorComoTexto(v).isEmpty())
      return false;
  return true;
}

// A positive amount made negative; zero and negative amounts stay.
double Negativo(double d) { return d > 0 ? -d : d; }

// The VALOR of the row whose CODIGO is the account, made negative; 0 when there is none.
double ValorDaConta(TClientDataSet* cds, const QString& sConta)
{
  // A closed dataset counts as having no such account. A successful search leaves the dataset
  // positioned on the account's row.
  if (!cds->Active() || !cds->Locate(u"CODIGO"_qs, sConta))
    return 0;
  return Negativo(cds->FieldByName(u"VALOR"_qs)->AsFloat());
}

} // namespace

// With bPfCriarLinhas the grid is rebuilt with one blank row per system; without it, the rows must
// already exist, because loading only edits them.
void TFuncoesGeraisOficina::CarregaGridDTC(TClientDataSet* dPfCdsGrid, TClientDataSet* dPfCdsFonte, bool bPfCriarLinhas)
{
  if (bPfCriarLinhas) {
    dPfCdsGrid->Close();
    TFieldDefs lCampos{{u"TIPO_DTC"_qs, ftInteger}, {u"DES_TIPO_DTC"_qs, ftString, 60}};
    for (int i = 1; i <= iCodigosDTC; ++i)
      lCampos.push_back({CampoGrade(i), ftString, 20});
    dPfCdsGrid->FieldDefs() = lCampos;
    dPfCdsGrid->CreateDataSet();
    for (const TSistemaDTC& s : aSistemasDTC)
      dPfCdsGrid->AppendRecord({s.iTipo, QString::fromUtf8(s.pDescricao)});
    // Makes the fixed rows the grid's original data, so that they do not count as pending
    // insertions.
    dPfCdsGrid->MergeChangeLog();
  }
  if (dPfCdsFonte && dPfCdsFonte->Active()) {
    TField* fTipo = dPfCdsFonte->FieldByName(u"TIPO_DTC"_qs);
    // Reading goes from the source's current record to its end. A stored type without a grid row
    // is skipped.
    for (; !dPfCdsFonte->Eof(); dPfCdsFonte->Next()) {
      if (!dPfCdsGrid->Locate(u"TIPO_DTC"_qs, fTipo->AsInteger()))
        continue;
      dPfCdsGrid->Edit();
      for (int i = 1; i <= iCodigosDTC; ++i)
        dPfCdsGrid->FieldByName(CampoGrade(i))->SetValue(dPfCdsFonte->FieldByName(CampoGravado(i))->Value());
      dPfCdsGrid->Post();
    }
  }
  dPfCdsGrid->First();
}

// Only systems 1, 2, 3 and 6 are checked. On success the grid stays on the row that has the code;
// otherwise it returns to the first row.
bool TFuncoesGeraisOficina::VerificaDTC(TClientDataSet* dPfCdsGrid)
{
  TField* fTipo = dPfCdsGrid->FieldByName(u"TIPO_DTC"_qs);
  for (dPfCdsGrid->First(); !dPfCdsGrid->Eof(); dPfCdsGrid->Next()) {
    const int iTipo = fTipo->AsInteger();
    if (iTipo != 1 && iTipo != 2 && iTipo != 3 && iTipo != 6)
      continue;
    for (int i = 1; i <= iCodigosDTC; ++i)
      if (!dPfCdsGrid->FieldByName(CampoGrade(i))->AsString().isEmpty())
        return true;
  }
  dPfCdsGrid->First();
  return false;
}

// Brings the stored records in line with the grid: filled systems are updated or added, emptied
// ones deleted. The search uses TIPO_DTC alone, so the destination must hold the records of one
// order, and of one line when lines are used.
void TFuncoesGeraisOficina::AtualizaDTC(TClientDataSet* dPfCdsGrid, TClientDataSet* dPfCdsDestino, int iPfNroOS,
                                        int iPfNroLinha)
{
  TField* fTipo = dPfCdsGrid->FieldByName(u"TIPO_DTC"_qs);
  for (dPfCdsGrid->First(); !dPfCdsGrid->Eof(); dPfCdsGrid->Next()) {
    const int iTipo = fTipo->AsInteger();
    QVariantList lCodigos;
    for (int i = 1; i <= iCodigosDTC; ++i)
      lCodigos << dPfCdsGrid->FieldByName(CampoGrade(i))->Value();
    const bool bVazios = CodigosVazios(lCodigos);

    if (dPfCdsDestino->Locate(u"TIPO_DTC"_qs, iTipo)) {
      if (bVazios) {
        dPfCdsDestino->Delete();
        continue;
      }
      dPfCdsDestino->Edit();
    } else {
      if (bVazios)
        continue;
      dPfCdsDestino->Append();
      dPfCdsDestino->FieldByName(u"EMPRESA"_qs)->SetAsInteger(pPvAplicacao->Empresa());
      dPfCdsDestino->FieldByName(u"REVENDA"_qs)->SetAsInteger(pPvAplicacao->Revenda());
      dPfCdsDestino->FieldByName(u"NRO_OS"_qs)->SetAsInteger(iPfNroOS);
      dPfCdsDestino->FieldByName(u"TIPO_DTC"_qs)->SetAsInteger(iTipo);
      // -1 leaves LINHA and SEQUENCIA unset. An existing record keeps its own line, since only new
      // ones pass here.
      if (iPfNroLinha != -1) {
        dPfCdsDestino->FieldByName(u"LINHA"_qs)->SetAsInteger(iPfNroLinha);
        dPfCdsDestino->FieldByName(u"SEQUENCIA"_qs)->SetAsInteger(1);
      }
    }
    // Columns count from 1 and the list from 0, so COD_DTC_1 takes lCodigos[0].
    for (int i = 1; i <= iCodigosDTC; ++i)
      dPfCdsDestino->FieldByName(CampoGravado(i))->SetValue(lCodigos[i - 1]);
    dPfCdsDestino->Post();
  }
  dPfCdsGrid->First();
}

bool TFuncoesGeraisOficina::GravaCheckListInspecao(int pNrOS, const QString& Impressao_Externa,
                                                   const QString& Impressao_Interna, const QString& Impressao_Garantia,
                                                   const QString& Impressao_Revisao)
{
  TClientDataSet* cds = Cds(u"cdsRelCheckListInspecao"_qs);
  cds->Close();
  QStringList lTipos;
  // Only an exact N leaves a section out; any other text, even an empty one, includes it.
  if (Impressao_Externa != u"N")
    lTipos << u"E"_qs;
  if (Impressao_Interna != u"N")
    lTipos << u"I"_qs;
  if (Impressao_Garantia != u"N") {
    lTipos << u"G"_qs;
    // SCA closes the maker's warranty orders apart.
    if (pPvAplicacao->Marca() != u"SCA")
      lTipos << u"C"_qs;
  }
  if (Impressao_Revisao != u"N")
    lTipos << u"R"_qs;
  // Added whatever the options, so the server never receives an empty list of types.
  lTipos << u"X"_qs;
  cds->SetData(pPvServidor->CheckListInspecao(pPvAplicacao->Empresa(), pPvAplicacao->Revenda(), pNrOS, lTipos));
  return !cds->IsEmpty();
}

// The sources are tried in rising priority, each overwriting the last: text box, dtsValor,
// cdsValor. A typed 150 gives -150, but a given dataset without the account replaces it with 0.
double TFuncoesGeraisOficina::SnapOn_ObtemValorContaNegativa(QObject* Sender, TClientDataSet* dtsValor,
                                                             const QString& sLcConta, TClientDataSet* cdsValor)
{
  try {
    double dValor = 0;
    if (auto* edt = qobject_cast<QLineEdit*>(Sender))
      dValor = Negativo(StrParaFloat(edt->text()));
    if (dtsValor)
      dValor = ValorDaConta(dtsValor, sLcConta);
    if (cdsValor)
      dValor = ValorDaConta(cdsValor, sLcConta);
    return dValor;
  } catch (const std::exception&) {
    // A failure while reading the text or the datasets counts as no value.
    return 0;
  }
}
