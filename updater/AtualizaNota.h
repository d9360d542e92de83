#pragma once
// The invoice update of one NF-e document: the incoming invoice that the dealership entered for
// the document is found by its access key and, in one transaction, its header takes the
// document's ICMS totals and its parts items (or vehicle items) the tax values of the document's
// products. Each outcome becomes a line of the run log; only a committed invoice gets its
// "OK." line, and anything that fails (an item missing from the invoice, a fiscal code outside
// its domain, a statement that fails or writes no row, an error of a lookup, a vehicle invoice
// met by a parts run) rolls the whole invoice back.
//
// Works without a window: the working form and the unattended run both drive it. Values from
// the document are bound, never pasted into the statements, which stay prepared for the whole
// run while every invoice is its own transaction (updater/ComandoPreparado.h). The stock items,
// replacements, tax codes and margins an invoice looks up are kept for the rest of the run
// (a run begins with DefineOpcoes), since they do not change while it goes on, within a bound.

#include "updater/ChaveNota.h"
#include "updater/CodigoPeca.h"
#include "updater/ComandoPreparado.h"
#include "updater/LogExecucao.h"
#include "updater/MemoriaLimitada.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

class TdmConexao;
class TdmGeral;
class TdmFuncoesGerais;
class TNotaFiscalEletronica;
class TProduto;

// The selection of the working form that the update reads.
struct TOpcoesAtualizacao
{
  int Empresa = 0;
  int Revenda = 0;
  // Entry transaction types the invoice must have; empty: any.
  QStringList lTransacoes;
  TTipoItens Tipo = tiPecas;
  QString sPrefixos = sPrefixosPadrao;
  TLimpezaCodigo Limpeza;
};

class TAtualizaNota
{
public:
  TAtualizaNota(TdmConexao& con, TdmGeral& geral, TdmFuncoesGerais& funcoes, TLogExecucao& log);
  ~TAtualizaNota();
  TAtualizaNota(const TAtualizaNota&) = delete;
  TAtualizaNota& operator=(const TAtualizaNota&) = delete;

  // The selection of a run that begins: the statements are built for it and the lookups kept
  // by the previous run are forgotten.
  void DefineOpcoes(const TOpcoesAtualizacao& Opcoes);
  // The header lookup of a run with that many transaction types (none: any type): by the access
  // key, through the key's index whatever the database's statistics; the same text for every
  // database kind. Binds the key, the company, the dealership and the types.
  static QString ComandoCapa(qsizetype nTransacoes);
  // The run is over: its statements are dropped, so that they hold no table between runs.
  void ConcluiExecucao();
  const TOpcoesAtualizacao& Opcoes() const { return opcoesPv; }

  // Reads the XML text (bArquivo false) or the file of that path (bArquivo true) into a
  // document model and updates its invoice. A file that cannot be read is a failed line of
  // the log. Text that is no NF-e leaves the model empty: no key, False, nothing logged.
  bool ProcessaXML(const QString& sXMLOuArquivo, bool bArquivo);
  // Updates the invoice of the filled document model; True when it was committed.
  bool AtualizaNota(TNotaFiscalEletronica& Nota);

  // The invoices' transactions and statements; on a Firebird connection they go through its
  // client API unless switched off (TTransacaoAtualizacao::bClienteFirebird).
  TTransacaoAtualizacao& Transacao() { return trPv; }

  // Told of an error that ended an invoice ("Erro na atualização das notas: " + the reason);
  // the form shows it in an error dialog, an unattended run leaves it unset.
  std::function<void(const QString&)> AoErro;

  // The text read from an XML file: by its byte-order mark or declared encoding, UTF-8 when
  // it declares none.
  static QString TextoArquivoXML(const QByteArray& baArquivo);
  // What the run log says of an XML file not read (LeArquivo's reason).
  static QString ArquivoNaoLido(const QString& sMotivo);

private:
  // The columns the update writes into a header, and into an item row, in the order of their
  // statements. The header's are read with it, and a header that holds the document's values
  // already is not written again; its items' values are then read with them too (the document
  // was applied before), and so are the rows that hold them.
  static constexpr int nTotaisCapa = 4;
  static constexpr int nValoresItem = 10;
  // The stored invoice found for a document.
  struct TNotaArmazenada : TChaveNota
  {
    int iCliente = 0;
    QString sUFCliente;
    std::array<QVariant, nTotaisCapa> aTotais; // as stored
    bool bCapaGravada = false;                 // they are the document's
  };
  // A row of FAT_MOVIMENTO_ITEM of the current invoice: quantities in millionths, the
  // purchase-unit quantity only for rows entered in a purchase unit.
  struct TItemNota
  {
    int iOrdem = 0;
    int iItem = 0;
    std::optional<qint64> iQuantidade;
    std::optional<qint64> iQtdConversao;
    std::array<QVariant, nValoresItem> aGravados; // read when the header was the document's
    bool bGravadosLidos = false;
    bool bUsada = false; // matched to a product of the invoice already
  };
  // A stock item found by its public code.
  struct TItemEstoque
  {
    int iItem = 0;
    QString sNCM;
    QString sItemPub;
    QString sItemDeFabrica;
  };
  // ICMS of the entry written into the item (CST 10 only).
  struct TICMSEntrada
  {
    double vBC = 0;
    double vICMS = 0;
    double pICMS = 0;
  };

  // The tax code and margin of a parts item of the invoice.
  struct TTributacaoItem
  {
    int iCodTributacao = 0;
    double dMargem = 0;
  };

  bool AtualizaItemPeca(const TNotaArmazenada& nota, const QString& sChave, const TProduto& Produto, int iProduto,
                        QString& sMensagem);
  bool AtualizaItemVeiculo(const TNotaArmazenada& nota, const QString& sChave, const TProduto& Produto, int iProduto,
                           QString& sMensagem);
  // The invoice's row of the stock item with the document's quantity (by the quantity in the
  // purchase unit first, then by the quantity), skipping rows already matched in this invoice;
  // null when there is none.
  const TItemNota* LocalizaItemNota(const TNotaArmazenada& nota, int iItemEstoque, double qCom);
  // The stock item of a public code; none for a code that cannot be one (longer than the column).
  std::optional<TItemEstoque> BuscaItemEstoque(const QString& sItemPub);
  // The latest replacement of a public code; empty when it has none.
  QString BuscaSubstituto(const QString& sItemPub);
  TTributacaoItem BuscaTributacao(const TNotaArmazenada& nota, const TItemEstoque& item);
  // Writes the item; false with the message of a fiscal code outside its domain.
  bool EscreveItemPeca(const TNotaArmazenada& nota, const QString& sChave, const TProduto& Produto, int iProduto,
                       const TItemNota& linha, const TICMSEntrada& icms, const TItemEstoque& item, QString& sMensagem);
  // The stored invoice is one of vehicles, or the document's products are vehicles.
  bool NotaDeVeiculos(const TNotaArmazenada& nota, TNotaFiscalEletronica& Nota);
  QString PrefixoLinha(const TNotaArmazenada& nota, const QString& sChave) const;
  void LiberaComandos();
  void EsqueceConsultas();

  TdmConexao& conPv;
  TdmGeral& geralPv;
  TdmFuncoesGerais& funcoesPv;
  TLogExecucao& logPv;
  TOpcoesAtualizacao opcoesPv;
  QStringList lPvPrefixos;

  TTransacaoAtualizacao trPv;
  TComandoAtualizacao cmdCapa;
  TComandoAtualizacao cmdAtualizaCapa;
  TComandoAtualizacao cmdEstoque;
  TComandoAtualizacao cmdSubstituto;
  TComandoAtualizacao cmdItensNota;
  TComandoAtualizacao cmdItensGravados; // the same rows with the values written
  TComandoAtualizacao cmdAtualizaItem;
  TComandoAtualizacao cmdVeiculos;
  TComandoAtualizacao cmdAtualizaVeiculo;

  // Lookups of the run: stock items by public code, the replacement of a code, and the tax
  // code and margin by everything they depend on (company, dealership, transaction type,
  // customer, customer's state, NCM, factory flag). Each keeps at most two generations of
  // nLimiteMemoria entries, so that a run over many distinct codes does not grow: a code that
  // went with its generation is looked up again.
  static constexpr std::size_t nLimiteMemoria = 4096;
  TMemoriaLimitada<std::unordered_map<QString, std::optional<TItemEstoque>>> mPvEstoque{nLimiteMemoria};
  TMemoriaLimitada<std::unordered_map<QString, QString>> mPvSubstitutos{nLimiteMemoria};
  using TChaveTributacao = std::tuple<int, int, QString, int, QString, QString, QString>;
  TMemoriaLimitada<std::map<TChaveTributacao, TTributacaoItem>> mPvTributacao{nLimiteMemoria};

  // Rows of FAT_MOVIMENTO_ITEM of the current invoice (read at its first lookup).
  std::vector<TItemNota> vPvItensNota;
  bool bPvItensLidos = false;
};

// Texts of the run log.
inline const QString sPrefixoNotaNaoEncontrada = QStringLiteral("           - ");
inline const QString sMsgNotaDeVeiculos =
    QStringLiteral(" NOK. Nenhum item da nota foi encontrado no estoque de peças: nota de veículos.");

// Width of the public code of a stock part (PEC_ITEM_ESTOQUE.ITEM_ESTOQUE_PUB): a longer code
// with its prefix is no stock code.
constexpr qsizetype iTamanhoItemEstoquePub = 30;
