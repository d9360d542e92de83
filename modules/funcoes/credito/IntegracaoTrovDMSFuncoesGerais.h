#pragma once
// TdmIntegracaoTrovDMSFuncoesGerais: the special-customer classification of the CRM. Made by
// its caller for one call on the connection and database kind it is given. A customer without
// credit restrictions who owns enough vehicles of the brands, models, purchase places, age and
// kind of one of the dealership's three parameter sets (CAC_PARAMETRO) becomes class 1, 2 or 3
// in FAT_CLIENTE.TIPOCLI ("N" otherwise); a set of condition 1 also asks that every periodic
// service due on those vehicles was done. The lists of the parameter sets reach SQL as bound
// values (brands and models) or checked integers (purchase places). Errors are not caught.

#include "db/DataModulo.h"

#include <QStringList>

class TSQLConnection;
class TSQLDataSet;

class TdmIntegracaoTrovDMSFuncoesGerais : public TDataModule
{
  Q_OBJECT
public:
  explicit TdmIntegracaoTrovDMSFuncoesGerais(QObject* pOwner = nullptr);
  TdmIntegracaoTrovDMSFuncoesGerais(TSQLConnection* Conexao, const QString& sBanco, QObject* pOwner = nullptr);

  QString sPbBanco;
  TSQLDataSet* sdsAux;
  TSQLDataSet* sdsAuxClassificacao;

  void sdsPadraoBeforeOpen(TSQLDataSet* DataSet);

  // The class (0 to 3) written to the customer; 0 and nothing changed when the classification is
  // off or the customer has a credit restriction. Opcao is accepted and not used. The update
  // runs on the caller's connection, in the caller's transaction if one is open.
  int ClassificaCliente(TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente, const QString& BancoDados,
                        const QString& DataProcessamento, int Opcao);
  // Whether the customer owns at least NroVeiculos (at least one) vehicles of the filter, and for
  // Condicao 1 also has every due periodic service of them done; false for another Condicao.
  // Marca and Modelo are quoted comma lists, Local "company.dealership" items separated by ",",
  // NovoUsado "N..." or "U..." (anything else: both), Aquisicao months back from the processing
  // date (0: any time).
  bool TestaParametroClassificacao(TSQLConnection* Conexao, int Empresa, int Cliente, int NroVeiculos, int Aquisicao,
                                   int Condicao, const QString& Marca, const QString& Modelo, const QString& Local,
                                   const QString& NovoUsado, const QString& BancoDados,
                                   const QString& DataProcessamento);
  // Periodic services done on the chassis; TotalRevisoes receives the number due by its age and
  // kilometres. Empresa is accepted and not used.
  int BuscaNroRevisoes(TSQLConnection* Conexao, const QString& Chassi, const QString& BancoDados, int Empresa,
                       const QString& DataProcessamento, int& TotalRevisoes);

  // A comma list of quoted values cut back to its last balanced quote ("'A','B'," -> "'A','B'",
  // "'A','B" -> "'A'"); a text without any quote is a list of bare values and stays as it is; a
  // text whose cutting runs out of quotes gives an empty text.
  static QString AjustaAspasFinais(const QString& sTexto);
  // The values of such a list, quotes taken off (doubled quotes inside a value kept once).
  static QStringList ValoresDaLista(const QString& sLista);
  // "company.dealership" items separated by Separador: Opcao 0 "(E = 1 and R = 2) or (...)",
  // Opcao 1 "E in (1,3)", another Opcao the companies joined by ","; the numbers must be
  // integers (std::invalid_argument otherwise).
  static QString SQLEmpresaRevendaLocal(const QString& PListaEmpresas, const QString& PCampoEmpresa,
                                        const QString& PCampoRevenda, int Opcao, const QString& Separador);

private:
  void Prepara(TSQLDataSet* sds, TSQLConnection* Conexao, const QString& BancoDados);
};
