#pragma once
// Export of dealership data to the maker's data lake: the configuration of the dealership, the
// post of one record to the registration service on a thread of its own, the diagnostic log and
// the send marks. The documents themselves are built by DataLakeSoldItems.cpp (sold items),
// DataLakeCadastros.cpp (stores, customers, products, product inventories) and
// DataLakeVeiculos.cpp (vehicles and labour services).
//
// Each post works on a copy of everything it sends (document, configuration, legal name, login),
// taken when the export starts. The rows a document flags as sent are marked only after the
// service accepted the post, on the thread of the module and outside any open transaction, so a
// post that failed is sent again by the next export. While a post is on its way (or its marks
// wait for a transaction to close) its rows are left out of the "not yet sent" selections, so
// no row goes twice. Marks waiting for a transaction are written as soon as it closes, and at
// the latest when the object ends, after it waited for its posts: then apart from a transaction
// still open (TEscritaApartada), so that its rollback does not take them; only a row that this
// transaction itself holds is marked inside it.

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class QSettings;
class QThread;
class TAplicacao;
class TdmConexao;
class TdmFuncoesGeraisServer;
class TResultadoConsulta;

// Settings of the program ("DataLake/..."): the registration service, the data-lake API and its
// login. The defaults are the suite's; a plain "http" address is used as given, with a warning in
// the log, any other address only over verified TLS.
struct TAjustesDataLake
{
  QString sEnderecoRegistro = QStringLiteral("https://registro.datalake.orvane.com.br/datalake/restregistra.php");
  QString sLinkApi = QStringLiteral("https://api.datalake.orvane.com.br/v1/datalake-dry-run/ponds/");
  QString sUsuario = QStringLiteral("orvane.datalake");
  QString sSenha = QStringLiteral("q3mb9xk2wh7p4rzn5vd");

  static TAjustesDataLake DaConfiguracao(const QSettings& Configuracao);
  static TAjustesDataLake DaConfiguracao();
};

// A row flagged as sent once its post is accepted.
struct TMarcaDataLake
{
  enum TTabela { Revenda, Cliente, ItemEstoque, ItemRevenda, Veiculo, Servico };
  TTabela eTabela = Revenda;
  int iEmpresa = 0;
  int iRevenda = 0;
  int iChave = 0; // dealership, customer, stock item, vehicle or labour service
  QDateTime dtEnvio;
};

// The composite of the sold items of one invoice: the "dlkauto" summary, the vehicle and the
// origin letter ("P" parts, "V" vehicle, "S" services).
struct TCompostoDataLake
{
  QString sDlkAuto, sPlaca, sChassi, sOrigem;
  bool Vazio() const { return sDlkAuto.isEmpty() && sPlaca.isEmpty() && sChassi.isEmpty() && sOrigem.isEmpty(); }
};

// One record to post, with copies of everything the post reads.
struct TRegistroDataLake
{
  QString sOperacao;
  QString sDocumento;
  TCompostoDataLake Composto;
  QDate dReferencia; // null: the date of the post
  QString sFantasia, sCNPJ, sAmbiente, sMunicipio, sRazaoSocial, sLogin;
  std::vector<TMarcaDataLake> lMarcas;
};

// The configuration loaded for a dealership.
struct TConfigDataLake
{
  QString FLinkDataLake, FUsuarioDataLake, FSenhaDataLake, FDominioDataLake, FCNPJDataLake, FMarcaDataLake,
      FFantasiaDataLake, FCodigoMunicipio, FAmbienteDataLake;
};

class TDataLake : public QObject
{
public:
  TDataLake(TdmFuncoesGeraisServer& srv, TAjustesDataLake Ajustes);
  ~TDataLake() override;

  const TAjustesDataLake& Ajustes() const { return ajustesPv; }
  void DefineAjustes(const TAjustesDataLake& a) { ajustesPv = a; }
  const TConfigDataLake& Config() const { return cfgPv; }

  // Loads the dealership's configuration and its environment ("H" or "P"); a new company or
  // dealership starts from an empty configuration. Query errors raise after the defaults.
  void CarregaConfigDataLake(int iEmpresa, int iRevenda);
  // The environment rule on the signed-in dealership's CNPJ and the trade name.
  static QString Ambiente(const QString& sCNPJAplicacao, const QString& sFantasia);

  // Starts the post of a document on a thread of its own (nothing for an empty document).
  void IniciaEnvio(const QString& sOperacao, const QString& sDocumento, const TCompostoDataLake& Composto,
                   const QDate& dReferencia, std::vector<TMarcaDataLake> lMarcas);
  // Posts a document on the caller's thread and waits for the service's answer. Accepted, the
  // marks are written (as GravaMarcasEnviadas does) and nothing is answered; refused, nothing is
  // marked and the answer is the service's error text. A post that fails on its way (no
  // connection, time-out) raises.
  std::optional<QString> EnviaAgora(const QString& sOperacao, const QString& sDocumento,
                                    std::vector<TMarcaDataLake> lMarcas);
  // Waits for every post started here, letting the event loop run, then writes their marks.
  void AguardaEnvios();
  // Writes the marks of the posts that were accepted; inside an open transaction they wait
  // until it closes.
  void GravaMarcasEnviadas();
  // Whether the row of the mark is on its way (its post not answered, or its mark not written).
  bool EmEnvio(const TMarcaDataLake& m) const;

  // The post of one record; true when the service accepted it. Refused, *pRecusa gets the error
  // text the log writes (or the status of an answer that is neither an error nor a success). Its
  // lines go to the day's log in sPastaLog as far as the log takes them: a line it refuses (another
  // program holds it locked) neither stops the post nor sends it again.
  static bool EnviaRegistroDataLake(const TRegistroDataLake& r, const QString& sEndereco, const QString& sPastaLog,
                                    QString* pRecusa = nullptr);
  // Appends "[login hh:nn:ss]-> text" (an empty line for an empty text) to the day's log in
  // the folder, while the marker file TrovDmsDlkNfe.cfg stands there. Never raises: a line the
  // log refuses is answered with its refusal (MensagemGravacao), empty when it was written.
  static QString EscreveLogDataLake(const QString& sPasta, const QString& sLogin, const QString& sMensagem);
  // The registration form, in its order and without empty values.
  static QList<QPair<QString, QString>> FormularioRegistro(const TRegistroDataLake& r, const QDateTime& dtAgora);

  // ---- documents
  QString MontaJsonSoldItemsNota(int iEmpresa, int iRevenda, int iNumero, int iContato, const QString& sSerie,
                                 const QString& sTipo, int iContador, TCompostoDataLake& Composto);
  QString MontaJsonSoldItemsPeriodo(int iEmpresa, int iRevenda, const QDate& dInicio, const QDate& dFim);
  QString MontaJsonStores(int iEmpresa, int iRevenda, std::vector<TMarcaDataLake>& lMarcas);
  QString MontaJsonCustomers(int iEmpresa, int iRevenda, int iCliente, std::vector<TMarcaDataLake>& lMarcas);
  QString MontaJsonProducts(int iEmpresa, int iRevenda, int iItem, std::vector<TMarcaDataLake>& lMarcas);
  QString MontaJsonProductInventories(int iEmpresa, int iRevenda, const QDate& dInicio, const QDate& dFim,
                                      std::vector<TMarcaDataLake>& lMarcas);

  // The item statement of an invoice for its origin letter ("" for an unknown one), and the
  // services statement; the invoice's values are the bound parameters EMPRESA, REVENDA, NUMERO,
  // SERIE and TIPO.
  static QString SqlItensNota(const QString& sOrigem, const QString& sMarca, bool bNotaCumpas);
  static QString SqlServicosNota();
  // The NCM of a line from the fiscal position.
  static QString NCM(const QString& sPosicaoFiscal);
  // The division every document of the dealership names.
  static inline const QString Divisao = QStringLiteral("concessionárias");
  // A date as the data lake's documents write it (yyyy-MM-dd; empty for none).
  static QString DataDocumento(const QDateTime& dt);
  // Whether a GTIN code names a product ("SEM GTIN" and an empty code do not).
  static bool GtinValido(const QString& sGtin);

private:
  struct TUltimaCompra
  {
    QString sData, sCnpjCpf, sMunicipio;
    double dQuantidade = 0, dValor = 0;
    bool bTemValor = false;
  };
  // The line objects of one invoice, comma-separated, without brackets. With bComposto the
  // composite is built.
  QString MontaJsonSoldItems(int iEmpresa, int iRevenda, int iNumero, const QString& sSerie, const QString& sTipo,
                             int iContador, bool bComposto, TCompostoDataLake& Composto);
  TUltimaCompra BuscaUltimaCompraItem(int iEmpresa, int iRevenda, int iItem);
  QString MontaJsonVendasPecas(const QVariantMap& lNota, const TResultadoConsulta& rNota, TCompostoDataLake& c);
  QString MontaJsonVendasVeiculos(const QVariantMap& lNota, const TResultadoConsulta& rNota, TCompostoDataLake& c);
  QString MontaJsonVendasServicos(const QVariantMap& lNota, const TResultadoConsulta& rNota, TCompostoDataLake& c);
  void LogAviso(const QString& sTexto) const;
  // The record of a post, with copies of the configuration and the user it sends.
  TRegistroDataLake NovoRegistro(const QString& sOperacao, const QString& sDocumento, const TCompostoDataLake& Composto,
                                 const QDate& dReferencia) const;
  void Finaliza(QThread* pThread, bool bAceito, std::vector<TMarcaDataLake> lMarcas);
  // Writes the accepted marks now, each statement ("?" markers) run by fExecuta; the ones a
  // statement refused stay for a later call.
  void EscreveMarcas(const std::function<void(const QString&, const std::vector<QVariant>&)>& fExecuta);
  // The same on the shared connection as it stands (in its transaction, when one is open).
  void EscreveMarcasNaConexao();
  static QString ChaveMarca(const TMarcaDataLake& m);

  TdmFuncoesGeraisServer& srv;
  TAplicacao& apl;
  TdmConexao& con;
  TAjustesDataLake ajustesPv;
  TConfigDataLake cfgPv;
  int iPvEmpresaConfig = -1;
  int iPvRevendaConfig = -1;
  mutable std::mutex mtxPv;
  std::vector<QThread*> lPvEnvios;
  std::vector<TMarcaDataLake> lPvMarcasAceitas;
  QSet<QString> setPvEmEnvio;
  QTimer tmrPvMarcas; // tries the marks again while a transaction keeps them waiting
};
