#pragma once
// The searches of the working form: the stored incoming NF-e of FAT_XMLNFE_RECEBIDO whose
// invoice was entered (status F) for parts and vehicles, the service entries of
// FAT_MOVIMENTO_CAPA for services, and the invoices of a services run. The filters are values
// bound as named parameters; each search runs into an in-memory dataset for the result grid.
// The stored documents' texts are read a few at a time, as the run comes to their invoices.

#include "updater/FiltroBusca.h"

#include <QHash>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class TClientDataSet;
class TdmConexao;

// A statement with its named parameters.
struct TConsultaParametros
{
  QString sComando;
  QVariantMap lParametros;

  // Appends the text (which names the parameter ":sNome") with the parameter's value.
  void Condicao(const QString& sTexto, const QString& sNome, const QVariant& vValor);
  // Appends sTexto + " in (:<sNome>1, :<sNome>2 ...)" with one parameter per value.
  void Lista(const QString& sTexto, const QString& sNome, const QVariantList& lValores);
  // Appends " and <sColuna> between :DATA_INICIAL and :DATA_FINAL".
  void Periodo(const QString& sColuna, const QDate& dInicial, const QDate& dFinal);
};

// The issuer's CNPJ of a stored document, written for the kind: the numeric column padded to 14
// digits, or, where it is empty, the CNPJ of the access key (characters 7 to 20), which an
// alphanumeric CNPJ fills. The issuer's name sub-select compares it.
QString ExpressaoCNPJEmissor(const QString& sBancoDados);
// The CNPJ of the access key (characters 7 to 20), written for the kind.
QString ExpressaoCNPJChave(const QString& sBancoDados);

TConsultaParametros SQLBuscaNotas(const TFiltroBusca& Filtro, const QString& sBancoDados);
// The services invoices found, with the whole key of each (company, dealership, number, series,
// transaction, counter) for the run after the search.
TConsultaParametros SQLBuscaNotasServico(const TFiltroBusca& Filtro);
// The invoices of a services run without a search.
TConsultaParametros SQLSelecionaNotasServico(const TFiltroServicos& Filtro);

// The texts of stored documents the search found (XML_NOTA by SEQUENCIA), read by the run as it
// comes to them, a few in one statement: the search keeps no document's text. A row no longer
// stored has no entry; raises EDatabaseError when they cannot be read.
QHash<qint64, QString> DocumentosArmazenados(TdmConexao& con, const QList<qint64>& lSequencias);

// Runs the query into a new dataset owned by the caller; nullptr with the database's text in
// psErro when it fails.
std::unique_ptr<TClientDataSet> AbreConsulta(TdmConexao& con, const TConsultaParametros& Consulta,
                                             QString* psErro = nullptr);
