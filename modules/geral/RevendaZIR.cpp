#include "modules/geral/RevendaZIR.h"

#include "db/ClientDataSet.h"
#include "db/Conexao.h"
#include "modules/geral/Geral.h"

namespace {

TClientDataSet* AbreRevendaZIR(TdmGeral& geral, const QString& sComando)
{
  TClientDataSet* cds = geral.Cds(QStringLiteral("cdsRevendaZIR"));
  cds->Close();
  cds->SetCommandText(sComando);
  cds->Open();
  // The general module's free datasets carry no key: the ZIR dealership's own (EMPRESA,
  // REVENDA) locates the row of an edit, which would otherwise never reach the table.
  for (const char* sCampo : {"EMPRESA", "REVENDA"})
    cds->FieldByName(QLatin1String(sCampo))->SetProviderFlags(pfInUpdate | pfInWhere | pfInKey);
  return cds;
}

} // namespace

void AtualizaRevendaZIR(TdmGeral& geral, const TRevendaZIR& Revenda)
{
  TClientDataSet* cds = AbreRevendaZIR(
      geral, QStringLiteral("select * from ZIR_REVENDA where EMPRESA_ORVANE = %1 and REVENDA_ORVANE = %2")
                 .arg(Revenda.Empresa)
                 .arg(Revenda.Revenda));
  if (!cds->IsEmpty()) {
    cds->Edit();
    cds->FieldByName(QStringLiteral("EMPRESA_ORVANE"))->SetAsInteger(0);
    cds->FieldByName(QStringLiteral("REVENDA_ORVANE"))->SetAsInteger(0);
    cds->Post();
  }
  GravaRevendaZIR(geral, Revenda);
}

void GravaRevendaZIR(TdmGeral& geral, const TRevendaZIR& Revenda)
{
  if (Revenda.EmpresaZIR <= 0 || Revenda.RevendaZIR <= 0)
    return;
  TClientDataSet* cds =
      AbreRevendaZIR(geral, QStringLiteral("select * from ZIR_REVENDA where EMPRESA = %1 and REVENDA = %2")
                                .arg(Revenda.EmpresaZIR)
                                .arg(Revenda.RevendaZIR));
  if (!cds->IsEmpty()) {
    cds->Edit();
  } else {
    TdmConexao& con = geral.Conexao();
    // A failing insert is recorded by the connection; the dealership link is still written.
    if (con.ExecutaSQLInteger(
            QStringLiteral("select count(*) from ZIR_EMPRESA where EMPRESA = %1").arg(Revenda.EmpresaZIR)) <= 0)
      con.ExecutaDML(QStringLiteral("insert into ZIR_EMPRESA (EMPRESA) values (%1) ").arg(Revenda.EmpresaZIR));
    cds->Append();
  }
  cds->FieldByName(QStringLiteral("EMPRESA"))->SetAsInteger(Revenda.EmpresaZIR);
  cds->FieldByName(QStringLiteral("REVENDA"))->SetAsInteger(Revenda.RevendaZIR);
  cds->FieldByName(QStringLiteral("EMPRESA_ORVANE"))->SetAsInteger(Revenda.Empresa);
  cds->FieldByName(QStringLiteral("REVENDA_ORVANE"))->SetAsInteger(Revenda.Revenda);
  cds->Post();
}
