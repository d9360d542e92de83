#pragma once
// Records of the online payment page: what the page receives to start the payment of an
// attendance, and the credit-analysis request of the web API.

#include "db/Marshal.h"

// The attendance being paid.
class TPagamentoQRTrovCapa : public TObjetoJson
{
public:
  QString ClassName() const override { return QStringLiteral("TPagamentoQRTrovCapa"); }
  void CamposJson(TCamposJson& Campos) override;

  int Empresa = 0;
  int Revenda = 0;
  int Contato = 0;
  int Cliente = 0;
  // "B" counter attendance, "O" workshop order (one character; the null character when none).
  QString TipoAtendimento;
  QString TipoServicoOS;
  QString SolicitacoesOs;
};

// The start of a payment: kind and subkind "Q", the value of the condition, the department of
// the contact, the user and the attendance's total.
class TInicializaPagamentoQRTrov : public TPagamentoQRTrovCapa
{
public:
  QString ClassName() const override { return QStringLiteral("TInicializaPagamentoQRTrov"); }
  void CamposJson(TCamposJson& Campos) override;

  QString Tipo;
  QString Subtipo;
  double Valor = 0;
  int Departamento = 0;
  int Usuario = 0;
  double ValorTotal = 0;
};

// The credit-analysis request: {"Empresa", "Revenda", "Cliente", "LimiteRequisitado"} in this
// order, the limit as a text.
class TRequestAnaliseCreditoDeps
{
public:
  int Empresa = 0;
  int Revenda = 0;
  int Cliente = 0;
  QString LimiteRequisitado;

  QString ToJson() const;
};
