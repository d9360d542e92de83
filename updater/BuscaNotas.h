#pragma once
// The searches of the working form: the stored incoming NF-e of FAT_XMLNFE_RECEBIDO whose
// invoice was entered (status F) for parts and vehicles, the service entries of
// FAT_MOVIMENTO_CAPA for services, and the invoices of a services run. The filters are values
// bound as named parameters; each search runs into an in-memory dataset for the result grid.
// The stored documents' texts are read a few at a time, as the run comes to their invoices.

#include "db/ComandoFirebird.h"
#include "db/ComandoPreparado.h"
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
  // Appends " and <sColuna> between :DATA_INICIAL<sSufixo> and :DATA_FINAL<sSufixo>".
  void Periodo(const QString& sColuna, const QDate& dInicial, const QDate& dFinal, const QString& sSufixo = {});
};

// The issuer's CNPJ of a stored document, written for the kind: the numeric column padded to 14
// digits, or, where it is empty, the CNPJ of the access key (characters 7 to 20), which an
// alphanumeric CNPJ fills. The issuer's name sub-select compares it.
QString ExpressaoCNPJEmissor(const QString& sBancoDados);
// The CNPJ of the access key (characters 7 to 20), written for the kind.
QString ExpressaoCNPJChave(const QString& sBancoDados);

TConsultaParametros SQLBuscaNotas(const TFiltroBusca& Filtro, const QString& sBancoDados);
// The services invoices found, with the whole key of each (company, dealership, number, series,
// transaction, counter) for the run after the search. Both periods given (the search tab's and the
// services page's) bound the entry date.
TConsultaParametros SQLBuscaNotasServico(const TFiltroBusca& Filtro);
// The invoices of a services run without a search.
TConsultaParametros SQLSelecionaNotasServico(const TFiltroServicos& Filtro);

// The texts of stored documents the search found (XML_NOTA by SEQUENCIA), read by the run as it
// comes to them, iPorLeitura in one statement: the search keeps no document's text. On a Firebird
// connection the statement goes through the client API: prepared once, on the first read, and kept
// until Libera (or the connection closes); each read runs in a short read-committed transaction of
// its own, so that no snapshot is held over the run and a document stored meanwhile is read as it
// is now. On the other kinds (or inside the connection's transaction) it is prepared for each read.
class TLeitorDocumentos
{
public:
  static constexpr int iPorLeitura = 16;
  explicit TLeitorDocumentos(TdmConexao& con);

  // The documents of at most iPorLeitura sequences: a row no longer stored has no entry, a null
  // XML_NOTA reads as an empty text. Raises EDatabaseError, with the database's text, when they
  // cannot all be read (the statement, a row or a document's text).
  QHash<qint64, QString> Le(const QList<qint64>& lSequencias);
  // Drops the statement kept prepared (it holds the table it reads).
  void Libera();

private:
  TdmConexao& conPv;
  TComandoFirebird fbPv;
  TComandoPreparado qtPv;
};

// Runs the query into a new dataset owned by the caller; nullptr with the database's text in
// psErro when it fails.
std::unique_ptr<TClientDataSet> AbreConsulta(TdmConexao& con, const TConsultaParametros& Consulta,
                                             QString* psErro = nullptr);
