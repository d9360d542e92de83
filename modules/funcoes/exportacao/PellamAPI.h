#pragma once
// The payroll movement export to the outside payroll system (Pellam): the ";"-separated text
// layout of fixed column widths, and the JSON route through the suite's web API, which
// forwards the movements to the payroll system and can delete an imported batch. Replies
// become readable error lines, keyed back to the employee's CPF where the reply allows it.
//
// Movement rows are read by field name (USUARIO, EMPRESA, REVENDA, TP_PESSOA, COD_PGTO,
// COMPETENCIA, VERBA, DT_LANCAMENTO, COD_LOTACAO, COD_CENTRO_CUSTO, CP_REFERENCIA,
// VALOR_COMISSAO and, when present, CPF); any of them may be missing.

#include "modules/funcoes/exportacao/LayoutTxt.h"

#include <QJsonObject>
#include <QMap>
#include <QStringList>

class TAplicacao;
class TdmConexao;

class IPellamAPI
{
public:
  virtual ~IPellamAPI() = default;
  // Default of a field (by its name in the movement rows) for rows that give no value: a date
  // goes as dd/mm/yyyy, a number as a JSON number (at most four decimals), anything else as text.
  virtual IPellamAPI& AddValorDefault(const QString& nome, const QVariant& valor) = 0;
  // Sends the movements of the rows; true when the payroll system took them all.
  virtual bool ImportarMovimento(const QString& identificacaoProcesso, TClientDataSet* registroMov) = 0;
  // Deletes the batch of the process; true when no error line came back.
  virtual bool ExcluirMovimento(const QString& identificacaoProcesso) = 0;
  // Error lines of the last operation.
  virtual const QStringList& Erros() const = 0;
  // identificacaoProcesso + ".txt" of the last import.
  virtual QString NomeArq() const = 0;
};

using IPellamAPIPtr = std::shared_ptr<IPellamAPI>;

class TPellamAPI : public IPellamAPI
{
public:
  // The web API's address and the signed-in user come from the application object; CPFs the
  // rows lack are read through the connection.
  TPellamAPI(TAplicacao& apl, TdmConexao& con) : pPvAplicacao(&apl), pPvConexao(&con) {}

  IPellamAPI& AddValorDefault(const QString& nome, const QVariant& valor) override;
  bool ImportarMovimento(const QString& identificacaoProcesso, TClientDataSet* registroMov) override;
  bool ExcluirMovimento(const QString& identificacaoProcesso) override;
  const QStringList& Erros() const override { return lstErros; }
  QString NomeArq() const override { return nmArq; }

  // The reply of the web API turned into error lines (appended to Erros()).
  void TrataRetornoPellam(const QString& sResposta);

private:
  // The JSON text of one key of an item, from the field of the current row.
  QString AdicionaCampoJSON(TClientDataSet* registroMov, const QString& sCampo) const;
  QString BuscaCPFMovimento(TClientDataSet* registroMov) const;
  // Sends the body to the route of the current company and dealership; answers the reply of
  // a 2xx status and raises with the reply (or "Erro " + status) otherwise.
  QString EnviaRequisicaoPellam(const QString& sRota, const QByteArray& sMetodo, const QString& sCorpo);

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
  QJsonObject jsValorDefault;
  QStringList lstErros;
  QString nmArq;
  QMap<QString, QString> dicCpChave;
};

// The ";"-separated text layout of the movements (twelve columns).
ILayoutTXTPtr CriaLayoutTXTPellam();
