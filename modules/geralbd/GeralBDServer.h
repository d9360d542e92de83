#pragma once
// TdmGeralBDServer: the server half of the general database module pair. Its SQL datasets and
// providers serve the shared stock, alternative and kit datasets of parts, the part selection,
// the user's received and sent messages and three monthly management tables; two query
// datasets of its own answer the part-selection values (SelPeca.cpp).
//
// Parameters stay bound on every database kind: a value never becomes part of a statement's
// text.

#include "db/DataModulo.h"
#include "db/SQLDataSet.h"

class TAplicacao;
class TdmConexao;
class TdmGeral;
class TClientDataSet;

class TdmGeralBDServer : public TDataModule
{
  Q_OBJECT
public:
  TdmGeralBDServer(QObject* pOwner, TAplicacao& apl, TdmConexao& con, TdmGeral& geral);
  ~TdmGeralBDServer() override;

  TSQLDataSet* Sds(const QString& sNome) const { return Componente<TSQLDataSet>(sNome); }

  void SetaConexao();
  void CriadmServer() {}
  // Closes the SQL dataset of that name.
  void FechaSds(const QString& pNomeSds);
  int ShowModalTrov();

  // Rewrites the command text for the database kind (parameters stay parameters).
  void sdsPadraoBeforeOpen(TSQLDataSet* DataSet);
  // Every field may be written and none is a key.
  static void sdsPadraoAfterOpen(TSQLDataSet* DataSet);

  // ---- part-selection values (SelPeca.cpp)
  // The sharing increase of the CFOP for the customer's state, when the dealership uses it;
  // pPercAcrescimoPartilha keeps the caller's value when no row qualifies.
  void RetornaPercAcrePartilha(int pCFOP, const QString& pUFCliente, double& pPercAcrescimoPartilha);
  void AtualizaSelPeca(double& pGiroIdeal, double& pPrecoReal, double& pPrecoCusto, double& pDisponivel,
                       int& pPrazoEntrega, QString& pClABC123, QString& pTemPromocao, int pItemEstoque,
                       int pItemEstoqueSubstituto, bool pPreco, const QString& pValorizacao, const QString& pPromocoes,
                       double pPctPolitica1Gar, double pPctPolitica2Gar, double pPctPolitica3Gar,
                       double pPctPolitica4Gar, double pValPreco, bool pUtilizaPoliticaItem, int pDepartamento,
                       double dLcPctPoliticaOrigem);

private:
  void CriaDataSets();
  // Opens the query dataset with the statement and its values bound by name; False when it
  // has no row.
  bool AbreConsulta(TSQLDataSet* sds, const QString& sComando, const QVariantMap& mapValores);
  // The department and ABC-curve price policy; 0 when none counts (an error counts as none).
  double PoliticaDepartamento(int iDepartamento, const QString& sCurva, const QString& sValorizacao);

  TAplicacao* pPvAplicacao;
  TdmConexao* pPvConexao;
  TdmGeral* pPvGeral;
};

extern TdmGeralBDServer* dmGeralBDServer;

// A field's value of the current row of an open SQL dataset by name (case ignored); invalid
// when the dataset has no such field.
QVariant ValorSds(TSQLDataSet* sds, const QString& sCampo);
