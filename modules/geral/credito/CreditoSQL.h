#pragma once
// Pieces shared by the customer credit rules: statements run one after another on a module's
// SQL dataset with their values bound by name, the title-type lists that count against the
// limit, the customer-or-group filter, the test of a title born from a vehicle sale (an invoice
// whose contact has ORIGEM 'V') and the planned instalments of a sale.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

class TSQLDataSet;

// Runs queries on one SQL dataset: each closes the dataset, sets the text, binds the values
// whose names the text holds (names of the map the text does not hold are left out), opens,
// reads and closes again. Database errors raise EDatabaseError.
class TConsultaSds
{
public:
  explicit TConsultaSds(TSQLDataSet* sds) : sdsPv(sds) {}

  // The first row; nothing when there is none.
  std::optional<std::vector<QVariant>> PrimeiraLinha(const QString& sComando, const QVariantMap& mValores = {});
  // Every row.
  std::vector<std::vector<QVariant>> Linhas(const QString& sComando, const QVariantMap& mValores = {});
  // The first column of the first row as a number: 0 without a row or for null (a sum over no
  // rows).
  double Numero(const QString& sComando, const QVariantMap& mValores = {});
  // The first column of the first row as a trimmed text; empty without a row or for null.
  QString Texto(const QString& sComando, const QVariantMap& mValores = {});

private:
  void Abre(const QString& sComando, const QVariantMap& mValores);
  TSQLDataSet* sdsPv;
};

// A list of title types as the condition written right after a type column: "IN ('CT','CH')"
// for the listed types; with no type, the condition sSemTipos (the caller's rule for an empty
// list). The types are the rules' own constants, never outside text.
struct TListaTipos
{
  QStringList lTipos;
  QString sSemTipos;

  void Adiciona(const char* sTipo) { lTipos << QString::fromLatin1(sTipo); }
  bool Vazia() const { return lTipos.isEmpty(); }
  QString Condicao() const;
};

// "<coluna> = :Cliente", or with bGrupo the customers of the group:
// "<coluna> in (select ... from FAT_CLIENTE ... GRUPO_CLIENTE = :Grupo)".
QString FiltroClienteOuGrupo(const QString& sColuna, bool bGrupo);

// "exists (...)": the title of alias sTitulo was born from an invoice (FAT_MOVIMENTO_CAPA of the
// title's EMPRESA, REVENDA and OPERACAO) whose contact (CAC_CONTATO) has ORIGEM 'V'. With
// bMesmoCliente the contact's customer is the title's, and with bClienteDaNota also the
// invoice's.
QString TituloDeVendaVeiculo(const QString& sTitulo, bool bMesmoCliente = false, bool bClienteDaNota = false);

// "exists (...)": a row of alias sLinha (a payment or return, keyed like its title) belongs to
// a title of the same EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE and TIPO that was born
// from a vehicle sale.
QString LinhaDeTituloDeVendaVeiculo(const QString& sLinha);

// One planned instalment: days after the processing date and its amount.
struct TParcela
{
  int iDias = 0;
  double dValor = 0;
};

// The lines of pParcelas ("days||amount", one a line; blank lines left out). The days must be
// an integer, and with bLeValor the amount a number (a point or a comma before the decimals);
// otherwise std::invalid_argument.
std::vector<TParcela> LeParcelas(const QString& pParcelas, bool bLeValor);

// The processing date of a date text as it crosses the module halves; std::invalid_argument
// when it is no date.
QDate DataDoTexto(const QString& sData);
