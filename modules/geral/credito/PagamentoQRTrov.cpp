/*
 * Ties the members of the payment records to their JSON names through TCamposJson, and writes the
 * credit-analysis request with TJsonOrdenado, which keeps the members in the order they are added.
 */
#include "modules/geral/credito/PagamentoQRTrov.h"

#include "app/JsonOrdenado.h"

void TPagamentoQRTrovCapa::CamposJson(TCamposJson& Campos)
{
  Campos.Campo(QStringLiteral("Empresa"), Empresa);
  Campos.Campo(QStringLiteral("Revenda"), Revenda);
  Campos.Campo(QStringLiteral("Contato"), Contato);
  Campos.Campo(QStringLiteral("Cliente"), Cliente);
  Campos.Campo(QStringLiteral("TipoAtendimento"), TipoAtendimento);
  Campos.Campo(QStringLiteral("TipoServicoOS"), TipoServicoOS);
  Campos.Campo(QStringLiteral("SolicitacoesOs"), SolicitacoesOs);
}

void TInicializaPagamentoQRTrov::CamposJson(TCamposJson& Campos)
{
  // The base call contributes the attendance's seven fields, so the derived record adds just its
  // own six. Without it, Empresa to SolicitacoesOs would be missing from the start of a payment.
  TPagamentoQRTrovCapa::CamposJson(Campos);
  Campos.Campo(QStringLiteral("Tipo"), Tipo);
  Campos.Campo(QStringLiteral("Subtipo"), Subtipo);
  Campos.Campo(QStringLiteral("Valor"), Valor);
  Campos.Campo(QStringLiteral("Departamento"), Departamento);
  Campos.Campo(QStringLiteral("Usuario"), Usuario);
  Campos.Campo(QStringLiteral("ValorTotal"), ValorTotal);
}

QString TRequestAnaliseCreditoDeps::ToJson() const
{
  return TJsonOrdenado()
      .Membro(QStringLiteral("Empresa"), Empresa)
      .Membro(QStringLiteral("Revenda"), Revenda)
      .Membro(QStringLiteral("Cliente"), Cliente)
      .Membro(QStringLiteral("LimiteRequisitado"), LimiteRequisitado)
      .Texto();
}
