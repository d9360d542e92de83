#pragma once
// The record of a search of the working form: the whole filter its fields show, read from them in
// one place with the refusals of what was typed. A search keeps the record it listed its rows by;
// a command on the listed rows reads the fields again and runs only while both records are equal,
// else the user is told which field changed since the search, and the keyboard goes there.

#include "updater/LogExecucao.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The filter of a search. Parts and vehicles: the stored documents whose invoice the company and
// dealership entered; services: the service entries of the company's dealerships. The dealerships
// and transactions are sets: sorted, each once (the order they were typed in filters nothing).
struct TFiltroBusca
{
  TTipoItens Tipo = tiPecas;
  int Empresa = 0;
  int Revenda = 0;            // parts and vehicles
  // Services: the period of their page (both dates or none), which the search applies too.
  QDate dInicialServicos, dFinalServicos;
  QList<int> lRevendas;       // services: empty, any dealership
  QStringList lTransacoes;    // empty: any
  int iNumero = 0;            // 0: any
  int iSerie = 0;             // 0: any
  std::optional<qint64> CNPJ; // issuer (parts and vehicles) or client (services)
  // An issuer's alphanumeric CNPJ (14 characters, upper case): the numeric column cannot hold it,
  // so the issuer is the one of the access key (characters 7 to 20).
  QString CNPJAlfanumerico;
  QDate dInicial, dFinal; // both or none

  bool operator==(const TFiltroBusca&) const = default;
};

// Invoices of a services run without a search: those of the company's dealerships, transactions
// and entry period given (the dealerships and transactions as sets, read as the search reads
// them). Only invoices with ICMS.
struct TFiltroServicos
{
  int Empresa = 0;
  QList<int> lRevendas;
  QStringList lTransacoes;
  QDate dInicial, dFinal;
};

// The filter fields of the working form, in the order Tab walks them.
enum class TCampoFiltro {
  Tipo,
  EmpresaRevenda,
  DataInicialServicos,
  DataFinalServicos,
  Transacoes,
  Revendas,
  Numero,
  Serie,
  CNPJ,
  DataInicial,
  DataFinal
};

// What the filter fields show, as typed.
struct TCamposFiltro
{
  TTipoItens Tipo = tiPecas;
  // The signed-in company and dealership: an empty "Empresa/Revenda" means them.
  int iEmpresaConectada = 0;
  int iRevendaConectada = 0;
  QString sEmpresaRevenda;                // "Empresa/Revenda" (parts and vehicles)
  QString sTransacoes;                    // "Transações de Entrada" of the kind's page
  QString sRevendas;                      // "Revendas" (services)
  QDate dInicialServicos, dFinalServicos; // the services page's period
  int iNumero = 0;
  int iSerie = 0;
  QString sCNPJ; // the CNPJ edit's text, its mask included
  QDate dInicial, dFinal;
};

// A field that refuses what it shows, and what the user is told.
struct TRecusaFiltro
{
  TCampoFiltro Campo = TCampoFiltro::Tipo;
  QString sMensagem;
};

// A filter read from the fields, or the first field (in Tab order) that refused it.
template <class T>
struct TLeituraFiltro
{
  std::optional<T> Filtro;
  TRecusaFiltro Recusa;
};

// Empty when company.dealership is a dealership, else what the user is told.
using TConfereRevenda = std::function<QString(int iEmpresa, int iRevenda)>;

// The filter of a search, and of a run over the rows it lists. Refused: a company and dealership
// that is no pair or no dealership, dealerships that are no numbers, a CNPJ typed in part (for
// services one with letters, which no client has), a period (of the search tab, or of the services
// page) with one date, or whose end comes before its start.
TLeituraFiltro<TFiltroBusca> LeFiltroBusca(const TCamposFiltro& Campos, const TConfereRevenda& ConfereRevenda);
// The filter of a services run without a search: both dates of the services page are required.
TLeituraFiltro<TFiltroServicos> LeFiltroServicos(const TCamposFiltro& Campos);

// The first field, in Tab order, whose value differs between the two filters; nullopt when equal.
std::optional<TCampoFiltro> PrimeiroCampoDiferente(const TFiltroBusca& a, const TFiltroBusca& b);
// What the user is told when the fields no longer show the filter the rows were listed by.
QString MensagemNotasDeOutraBusca(const TFiltroBusca& Listadas, const TFiltroBusca& Atual);
