/*
 * Copies the tax values of an electronic invoice's XML into the invoice already stored: header
 * totals first, then the row of each part or vehicle. ProcessaXML obtains the document and
 * AtualizaNota writes it in one transaction, so one failed product undoes the whole invoice. Parts
 * are found by prefixed code, replacement chain and quantity, vehicles by chassis or position.
 * Statements and cached lookups are kept between invoices; DefineOpcoes drops the lookups when the
 * options are set, and ConcluiExecucao releases both after a run. Results go to the log, and
 * exceptions also to AoErro.
 */
#include "updater/AtualizaNota.h"

#include "app/Arredonda.h"
#include "app/LeituraArquivo.h"
#include "app/Texto.h"
#include "db/Conexao.h"
#include "db/OutraEstacao.h"
#include "fiscal/model/NFeSerializer.h"
#include "modules/funcoes/FuncoesGerais.h"
#include "modules/geral/Geral.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Values of the statements as the invoice keeps them: two decimals, halves away from zero.
QVariant Duas(double d) { return ArredondaCentavos(d); }

// Null and blank both become an empty string. Trimming also removes the padding of fixed-width
// columns, which would otherwise spoil comparisons and cache keys.
QString Texto(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// A quantity in millionths, for exact comparison; nullopt for null.
std::optional<qint64> Milionesimos(const QVariant& v)
{
  // Null stays apart from zero, so a row without a quantity cannot match a product whose quantity
  // is 0.
  if (v.isNull())
    return std::nullopt;
  // Rounding to an integer removes the binary noise of doubles: 0.1 + 0.2 and 0.3 differ as
  // doubles, but both give 300000 here.
  return qRound64(v.toDouble() * 1e6);
}

// A value already stored equals the one to write: both null, or the same number to the
// ten-thousandth (the finest places of the columns the update writes).
bool MesmoValor(const QVariant& vGravado, const QVariant& vNovo)
{
  // A stored null does not equal a 0 to be written, so that 0 does get written.
  if (vGravado.isNull() || vNovo.isNull())
    return vGravado.isNull() && vNovo.isNull();
  // For example, 12.5 and 12.50001 both round to 125000 and count as equal, while 12.5001 gives
  // 125001 and does not.
  return qRound64(vGravado.toDouble() * 1e4) == qRound64(vNovo.toDouble() * 1e4);
}

// Every value to write is stored already.
template <size_t N>
bool JaGravados(const std::array<QVariant, N>& aGravados, const std::vector<QVariant>& vNovos)
{
  // The length comes from aGravados alone, so vNovos must hold at least N values, in the same
  // column order; further values would not be looked at.
  return std::equal(aGravados.begin(), aGravados.end(), vNovos.begin(), MesmoValor);
}

// An invoice that must be rolled back, with the reason for its log line.
class EFalhaNota : public std::runtime_error
{
public:
  // The text is kept twice: as UTF-8 for what(), and as the QString that Mensagem returns without
  // converting it back.
  explicit EFalhaNota(const QString& s) : std::runtime_error(s.toStdString()), sPv(s) {}
  const QString& Mensagem() const { return sPv; }

private:
  QString sPv;
};

// What the run log says of a failure; a row another workstation holds reads as such.
QString MensagemFalha(const std::exception& e)
{
  // An EFalhaNota may carry the database's own text, as after a failed commit, so its message goes
  // through MensagemErroBanco; other exceptions are left to MensagemExcecao.
  if (auto* p = dynamic_cast<const EFalhaNota*>(&e))
    return MensagemErroBanco(p->Mensagem());
  return MensagemExcecao(e);
}

} // namespace

// Sets the statements whose text does not depend on the options. The header query does depend on
// them, so it is left to DefineOpcoes, which the constructor calls last.
TAtualizaNota::TAtualizaNota(TdmConexao& con, TdmGeral& geral, TdmFuncoesGerais& funcoes, TLogExecucao& log)
    : conPv(con), geralPv(geral), funcoesPv(funcoes), logPv(log), trPv(con)
{
  // The markers are filled by position: the four totals in this order, then the invoice's key.
  // vTotais in AtualizaNota must follow the same order.
  cmdAtualizaCapa.SetComando(
      QStringLiteral("update FAT_MOVIMENTO_CAPA set VAL_BASE_ICM_RETIDO = ?, VAL_ICMS_RETIDO = ?,"
                     " BASE_ICMS_AUX_OUTROS = ?, VALOR_ICMS_AUX_OUTROS = ?") +
      sCondicaoChaveNota);
  cmdEstoque.SetComando(QStringLiteral("select ITEM_ESTOQUE, POSICAO_FISCAL, ITEM_ESTOQUE_PUB, ITEM_DE_FABRICA"
                                       " from PEC_ITEM_ESTOQUE where EMPRESA = ? and ITEM_ESTOQUE_PUB = ?"));
  // The latest replacement of a code first.
  cmdSubstituto.SetComando(
      QStringLiteral("SELECT ITEM_ESTOQUE_ANT, DTA_ALTERACAO, ITEM_ESTOQUE_PUB FROM PEC_ITEM_SUBSTITUIDO"
                     " WHERE EMPRESA = ? AND ITEM_ESTOQUE_ANT = ? ORDER BY DTA_ALTERACAO DESC"));
  // The columns written into an item row; a second text of the rows' query reads them too.
  static constexpr const char* aColunasItem[]{"VAL_BASE_ICM_RETIDO",   "VAL_ICMS_RETIDO",      "BASE_ICMS_AUX_OUTROS",
                                              "VALOR_ICMS_AUX_OUTROS", "ALIQ_ICMS_AUX_OUTROS", "PCT_MARGEM_LUCRO_ITEM",
                                              "N_ITEM_NF_ENTRADA",     "CFOP_NF_ENTRADA",      "ORIGEM_CST_NF_ENTRADA",
                                              "CST_NF_ENTRADA"};
  // Ties the list to the size of aGravados. A new column also needs its value at the same position
  // in EscreveItemPeca, which this check does not see.
  static_assert(std::size(aColunasItem) == nValoresItem);
  QStringList lColunasItem;
  for (const char* sColuna : aColunasItem)
    lColunasItem << QLatin1StringView(sColuna);
  // The %1 stands after the five fixed columns, so indexes 0 to 4 mean the same in both texts and
  // the stored values begin at 5, where LocalizaItemNota reads them. The order by ORDEM makes the
  // choice between equal rows repeatable.
  const QString sItens =
      QStringLiteral("select ORDEM, ITEM_ESTOQUE, QUANTIDADE, QUAT_SEM_FATOR_CONV, UNIDADE_MEDIDA_ENTRADA%1"
                     " from FAT_MOVIMENTO_ITEM") +
      sCondicaoChaveNota + QStringLiteral(" order by ORDEM");
  cmdItensNota.SetComando(sItens.arg(QString()));
  cmdItensGravados.SetComando(sItens.arg(QStringLiteral(", ") + lColunasItem.join(QStringLiteral(", "))));
  // The join writes " = ?, " between the names and the last " = ?" closes the final one: A and B
  // become "A = ?, B = ?". The markers then go on with the invoice's key, the item and ORDEM, the
  // order in which EscreveItemPeca passes them.
  cmdAtualizaItem.SetComando(QStringLiteral("update FAT_MOVIMENTO_ITEM set ") +
                             lColunasItem.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ?") + sCondicaoChaveNota +
                             QStringLiteral(" and ITEM_ESTOQUE = ? and ORDEM = ?"));
  // AtualizaItemVeiculo counts these rows to find a product by its position, so the order by ORDEM
  // is part of the matching.
  cmdVeiculos.SetComando(QStringLiteral("select ORDEM, CHASSI, BASE_ICMS_AUX_OUTROS, ALIQ_ICMS_AUX_OUTROS,"
                                        " VALOR_ICMS_AUX_OUTROS from FAT_MOVIMENTO_VEICULO") +
                         sCondicaoChaveNota + QStringLiteral(" order by ORDEM"));
  cmdAtualizaVeiculo.SetComando(QStringLiteral("UPDATE FAT_MOVIMENTO_VEICULO SET BASE_ICMS_AUX_OUTROS = ?,"
                                               " ALIQ_ICMS_AUX_OUTROS = ?, VALOR_ICMS_AUX_OUTROS = ?") +
                                sCondicaoChaveNota + QStringLiteral(" and ORDEM = ?"));
  // Gives cmdCapa its text and fills the prefix list from the initial options, so that neither is
  // unset before the first call from outside.
  DefineOpcoes(opcoesPv);
}

TAtualizaNota::~TAtualizaNota() = default;

void TAtualizaNota::DefineOpcoes(const TOpcoesAtualizacao& Opcoes)
{
  opcoesPv = Opcoes;
  lPvPrefixos = ListaPrefixos(Opcoes.sPrefixos);
  // The stock and replacement caches are keyed by the code alone, while their queries also use the
  // company in the options. Answers kept from the previous options could belong to another
  // company.
  EsqueceConsultas();
  // The text depends on how many transaction types there are, not on which ones: their codes are
  // bound at execution. Changing one type for another therefore keeps the prepared statement.
  const QString sCapa = ComandoCapa(Opcoes.lTransacoes.size());
  // Kept prepared while the text stays the same.
  if (sCapa != cmdCapa.Comando())
    cmdCapa.SetComando(sCapa);
}

// AtualizaNota reads the columns by index, with the four stored totals starting at 8, so a column
// added in the middle would shift everything after it.
QString TAtualizaNota::ComandoCapa(qsizetype nTransacoes)
{
  // The company and dealership are compared as expressions: the primary key, which begins with
  // them, is then no road into the table, and the access key's index is the only one. Compared
  // as plain columns, an engine that plans by index statistics never recomputed (Firebird's
  // are those of the empty table the index was created on) also walks the primary key over every
  // invoice of the dealership and intersects both.
  QString sCapa = QStringLiteral("select FMC.EMPRESA, FMC.REVENDA, FMC.NUMERO_NOTA_FISCAL, FMC.SERIE_NOTA_FISCAL,"
                                 " FMC.TIPO_TRANSACAO, FMC.CONTADOR, FMC.CLIENTE, FMC.UF_CLIENTE,"
                                 " FMC.VAL_BASE_ICM_RETIDO, FMC.VAL_ICMS_RETIDO, FMC.BASE_ICMS_AUX_OUTROS,"
                                 " FMC.VALOR_ICMS_AUX_OUTROS"
                                 " from FAT_MOVIMENTO_CAPA FMC"
                                 " INNER join FAT_TIPO_TRANSACAO TT on (FMC.TIPO_TRANSACAO = TT.TIPO_TRANSACAO)"
                                 " WHERE FMC.NFE_CHAVE_ACESSO = ? AND FMC.STATUS = 'F'"
                                 " AND FMC.EMPRESA + 0 = ? AND FMC.REVENDA + 0 = ?");
  // With no type chosen there is no filter and invoices of every type are accepted. Otherwise
  // there is one marker per type, and AtualizaNota binds them after the access key, company and
  // dealership.
  if (nTransacoes > 0)
    sCapa += QStringLiteral(" AND TT.TIPO_TRANSACAO in (%1)").arg(MarcadoresLista(nTransacoes));
  return sCapa;
}

// Ends a run by letting go of statements and cached answers, so that the next run asks the stock,
// replacement and tax tables again instead of trusting answers that may have aged.
void TAtualizaNota::ConcluiExecucao()
{
  LiberaComandos();
  EsqueceConsultas();
}

void TAtualizaNota::EsqueceConsultas()
{
  mPvEstoque.Limpa();
  mPvSubstitutos.Limpa();
  mPvTributacao.Limpa();
}

void TAtualizaNota::LiberaComandos()
{
  // A new statement has to be added to this list too. The commands are executed again after a
  // release without another SetComando, so they rely on keeping their text.
  for (TComandoAtualizacao* p : {&cmdCapa, &cmdAtualizaCapa, &cmdEstoque, &cmdSubstituto, &cmdItensNota,
                                 &cmdItensGravados, &cmdAtualizaItem, &cmdVeiculos, &cmdAtualizaVeiculo})
    p->Libera();
}

QString TAtualizaNota::ArquivoNaoLido(const QString& sMotivo)
{
  return QStringLiteral("Não foi possível ler o arquivo: %1.").arg(sMotivo);
}

QString TAtualizaNota::TextoArquivoXML(const QByteArray& baArquivo)
{
  // A byte order mark at the start of the file decides first, even over the encoding named in the
  // declaration.
  if (auto codificacao = QStringConverter::encodingForData(baArquivo))
    return QStringDecoder(*codificacao).decode(baArquivo);
  // The declaration's encoding; the single-byte Latin ones are read as Latin-1.
  static const QRegularExpression reCodificacao(
      QStringLiteral(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']([A-Za-z0-9._-]+)["'])"));
  // The start of the file is read as Latin-1 because there every byte is a character, so the
  // search works before the real encoding is known. The first 200 bytes are enough for a
  // declaration, which has to open the document.
  const QRegularExpressionMatch m = reCodificacao.match(QString::fromLatin1(baArquivo.left(200)));
  if (m.hasMatch()) {
    // Upper case makes the comparison independent of how the name was typed: iso-8859-1 and
    // ISO-8859-15 both match the first prefix.
    const QString sCodificacao = m.captured(1).toUpper();
    if (sCodificacao.startsWith(u"ISO-8859") || sCodificacao.startsWith(u"LATIN") || sCodificacao == u"WINDOWS-1252" ||
        sCodificacao == u"CP1252")
      return QString::fromLatin1(baArquivo);
  }
  // Reached with no declared encoding or with one not listed above, UTF-8 itself included; UTF-8
  // is also the default of XML.
  return QString::fromUtf8(baArquivo);
}

// With bArquivo the text is a path, otherwise it is the XML itself. The result is true only when
// the invoice was committed; a file that cannot be read is logged here and opens no transaction.
bool TAtualizaNota::ProcessaXML(const QString& sXMLOuArquivo, bool bArquivo)
{
  QString sXML = sXMLOuArquivo;
  if (bArquivo) {
    QByteArray baTexto;
    if (QString sMotivo; !LeArquivo(sXMLOuArquivo, LimiteDocumentoXml, baTexto, sMotivo)) {
      logPv.Adiciona(sPrefixoNotaNaoEncontrada + sXMLOuArquivo + QStringLiteral(" NOK. ") + ArquivoNaoLido(sMotivo));
      return false;
    }
    sXML = TextoArquivoXML(baTexto);
  }
  TNotaFiscalEletronica nota;
  QString sErro;
  XMLParaNota(sXML, nota, sErro);
  return AtualizaNota(nota);
}

// Gives the log lines of a stored invoice a common start: number 1234 with transaction E10 yields
// "1234/E10 - " followed by the access key.
QString TAtualizaNota::PrefixoLinha(const TNotaArmazenada& nota, const QString& sChave) const
{
  return QString::number(nota.iNumero) + u'/' + nota.sTransacao + QStringLiteral(" - ") + sChave;
}

// Returns true only after a commit. Once the transaction has started, every way out ends it, by
// Comita or by Desfaz, so the next invoice can start its own.
bool TAtualizaNota::AtualizaNota(TNotaFiscalEletronica& Nota)
{
  const QString sChave = Nota.ChaveDeAcesso();
  if (sChave.isEmpty())
    return false;
  // Checked before the transaction starts, so a malformed key costs no access to the database.
  if (!ChaveAcessoValida(sChave)) {
    logPv.Adiciona(sPrefixoNotaNaoEncontrada + sChave + QStringLiteral(" NOK. Chave de acesso inválida."));
    return false;
  }

  QString sErroTransacao;
  if (!trPv.Inicia(sErroTransacao)) {
    const QString sErro = QStringLiteral("Erro na atualização das notas: ") + MensagemErroBanco(sErroTransacao);
    logPv.Adiciona(sPrefixoNotaNaoEncontrada + sChave + QStringLiteral(" NOK. ") + sErro);
    if (AoErro)
      AoErro(sErro);
    return false;
  }
  // Makes LocalizaItemNota read the rows again. Without this, the products would be matched
  // against the previous invoice's rows, with their marks of use.
  bPvItensLidos = false;
  // Declared outside the try so that the catch can see it: once filled, the log line names the
  // stored invoice, and before that only the access key.
  std::optional<TNotaArmazenada> nota;

  try {
    // The order follows the markers of ComandoCapa: key, company, dealership, then the transaction
    // types one by one.
    std::vector<QVariant> vCapa{sChave, opcoesPv.Empresa, opcoesPv.Revenda};
    for (const QString& sTransacao : opcoesPv.lTransacoes)
      vCapa.push_back(sTransacao);
    cmdCapa.Executa(trPv, vCapa);
    if (!cmdCapa.Proxima()) {
      logPv.Adiciona(sPrefixoNotaNaoEncontrada + sChave + QStringLiteral(" NOK. Nota Fiscal não encontrada."));
      trPv.Desfaz();
      return false;
    }
    nota.emplace();
    nota->iEmpresa = cmdCapa.Valor(0).toInt();
    nota->iRevenda = cmdCapa.Valor(1).toInt();
    nota->iNumero = cmdCapa.Valor(2).toInt();
    nota->sSerie = Texto(cmdCapa.Valor(3));
    nota->sTransacao = Texto(cmdCapa.Valor(4));
    nota->iContador = cmdCapa.Valor(5).toInt();
    nota->iCliente = cmdCapa.Valor(6).toInt();
    nota->sUFCliente = Texto(cmdCapa.Valor(7));
    // The stored totals come in the order of vTotais below, since JaGravados compares them
    // position by position.
    for (int i = 0; i < nTotaisCapa; ++i)
      nota->aTotais[size_t(i)] = cmdCapa.Valor(8 + i);
    cmdCapa.Fecha();

    const auto* pTotal = Nota.TotalICMS();
    std::vector<QVariant> vTotais{Duas(pTotal->vBCST()), Duas(pTotal->vST()), Duas(pTotal->vBC()),
                                  Duas(pTotal->vICMS())};
    // Equal totals suggest an invoice that was already updated. The header is then not written
    // again, and LocalizaItemNota also reads the stored values of the items, so that unchanged
    // rows can be skipped too.
    nota->bCapaGravada = JaGravados(nota->aTotais, vTotais);
    if (!nota->bCapaGravada) {
      cmdAtualizaCapa.Executa(trPv, ValoresComChave(std::move(vTotais), *nota));
      // No row affected means that the header read a moment ago was not there to be written; the
      // exception undoes the invoice rather than going on with its items.
      if (cmdAtualizaCapa.LinhasAfetadas() < 1)
        throw EFalhaNota(QStringLiteral("o cabeçalho da nota não foi atualizado."));
    }

    bool bFalhou = false;
    int iAtualizados = 0;
    const auto* pProdutos = Nota.Produtos();
    // The loop goes on after a failure, so that the log names every product with a problem,
    // although the whole invoice will be undone.
    for (int i = 0; i < pProdutos->Count(); ++i) {
      QString sMensagem;
      const TProduto& produto = *pProdutos->Items(i);
      // There are three outcomes: true is done, false with a message is a failure, and false
      // without one is a product passed over. Only the second causes the rollback.
      const bool bAtualizou = opcoesPv.Tipo == tiVeiculos ? AtualizaItemVeiculo(*nota, sChave, produto, i, sMensagem)
                                                          : AtualizaItemPeca(*nota, sChave, produto, i, sMensagem);
      if (bAtualizou)
        ++iAtualizados;
      else if (!sMensagem.isEmpty()) {
        logPv.Adiciona(sMensagem);
        bFalhou = true;
      }
    }
    // A parts run meets the vehicle invoices too when no transaction type is chosen: none of
    // their products is a part, and such an invoice is not done.
    if (!bFalhou && iAtualizados == 0 && opcoesPv.Tipo == tiPecas && pProdutos->Count() > 0 &&
        NotaDeVeiculos(*nota, Nota)) {
      logPv.Adiciona(PrefixoLinha(*nota, sChave) + sMsgNotaDeVeiculos);
      bFalhou = true;
    }
    if (bFalhou) {
      trPv.Desfaz();
      return false;
    }
    QString sErroCommit;
    // A refused commit is thrown so that it takes the same path as the other errors: rollback,
    // release of the statements, log line and AoErro.
    if (!trPv.Comita(sErroCommit))
      throw EFalhaNota(sErroCommit);
    logPv.Adiciona(PrefixoLinha(*nota, sChave) + QStringLiteral(" OK."));
    return true;
  } catch (const std::exception& e) {
    trPv.Desfaz();
    // Prepared again by the next invoice: what failed may be a table that changed meanwhile.
    LiberaComandos();
    const QString sErro = QStringLiteral("Erro na atualização das notas: ") + MensagemFalha(e);
    logPv.Adiciona((nota ? PrefixoLinha(*nota, sChave) : sPrefixoNotaNaoEncontrada + sChave) +
                   QStringLiteral(" NOK. ") + sErro);
    // AoErro is optional and is told only of exceptions and of a transaction that would not start.
    // Products not found and invoices not found go to the log alone.
    if (AoErro)
      AoErro(sErro);
    return false;
  }
}

bool TAtualizaNota::NotaDeVeiculos(const TNotaArmazenada& nota, TNotaFiscalEletronica& Nota)
{
  // A vehicle by the document: its vehicle group, or the NCM heading of a motor vehicle
  // (8701 to 8705: tractors, buses, cars, lorries, special vehicles; 8711: motorcycles).
  const auto* pProdutos = Nota.Produtos();
  // The document is looked at first because it costs no query; the stored rows are read only when
  // no product settles the question.
  for (int i = 0; i < pProdutos->Count(); ++i) {
    const TProduto& produto = *pProdutos->Items(i);
    if (!produto.veicProd()->chassi().trimmed().isEmpty())
      return true;
    const QString sPosicao = produto.NCM().left(4);
    // Headings of four digits compare as text just as they would as numbers: 87032310 gives
    // "8703", which is in the range, while 87149100 gives "8714", which is not. An NCM cut short,
    // such as "870", sorts before "8701" and stays out.
    if ((sPosicao >= u"8701" && sPosicao <= u"8705") || sPosicao == u"8711")
      return true;
  }
  // By the stored invoice: it was entered with vehicle rows.
  cmdVeiculos.Executa(trPv, nota.Valores());
  const bool bVeiculos = cmdVeiculos.Proxima();
  cmdVeiculos.Fecha();
  return bVeiculos;
}

std::optional<TAtualizaNota::TItemEstoque> TAtualizaNota::BuscaItemEstoque(const QString& sItemPub)
{
  // A code longer than the column is no stock code: it is not looked up (the database would
  // refuse the value).
  if (sItemPub.size() > iTamanhoItemEstoquePub)
    return std::nullopt;
  // A null pointer means that the code was not looked up yet; a pointer to an empty optional means
  // that it was looked up and does not exist. Misses are thus remembered as well and not queried
  // again.
  if (const auto* pItem = mPvEstoque.Procura(sItemPub))
    return *pItem;
  cmdEstoque.Executa(trPv, {opcoesPv.Empresa, sItemPub});
  std::optional<TItemEstoque> item;
  if (cmdEstoque.Proxima()) {
    item.emplace();
    item->iItem = cmdEstoque.Valor(0).toInt();
    item->sNCM = Texto(cmdEstoque.Valor(1));
    item->sItemPub = Texto(cmdEstoque.Valor(2));
    item->sItemDeFabrica = Texto(cmdEstoque.Valor(3));
  }
  cmdEstoque.Fecha();
  return mPvEstoque.Guarda(sItemPub, std::move(item));
}

QString TAtualizaNota::BuscaSubstituto(const QString& sItemPub)
{
  if (const auto* pSubstituto = mPvSubstitutos.Procura(sItemPub))
    return *pSubstituto;
  cmdSubstituto.Executa(trPv, {opcoesPv.Empresa, sItemPub});
  // Only the first row counts, which is the latest replacement because of the query's descending
  // date. An empty string stands for no replacement and is cached like any other answer.
  const QString sSubstituto = cmdSubstituto.Proxima() ? Texto(cmdSubstituto.Valor(2)) : QString();
  cmdSubstituto.Fecha();
  return mPvSubstitutos.Guarda(sItemPub, sSubstituto);
}

// Finds the row of a product and marks it as used. The pointer leads into vPvItensNota, so it is
// good only until the next invoice clears that vector.
const TAtualizaNota::TItemNota* TAtualizaNota::LocalizaItemNota(const TNotaArmazenada& nota, int iItemEstoque,
                                                                double qCom)
{
  // The invoice's rows are read once per invoice; quantities compare exactly, in millionths.
  if (!bPvItensLidos) {
    vPvItensNota.clear();
    // Both texts have the same first five columns; the longer one is used only when the header was
    // already up to date and skipping writes is likely.
    TComandoAtualizacao& cmd = nota.bCapaGravada ? cmdItensGravados : cmdItensNota;
    cmd.Executa(trPv, nota.Valores());
    while (cmd.Proxima()) {
      TItemNota& linha = vPvItensNota.emplace_back();
      linha.iOrdem = cmd.Valor(0).toInt();
      linha.iItem = cmd.Valor(1).toInt();
      linha.iQuantidade = Milionesimos(cmd.Valor(2));
      // Without a purchase unit the converted quantity stays empty, so the row can match only in
      // the second pass.
      if (!cmd.Valor(4).isNull())
        linha.iQtdConversao = Milionesimos(cmd.Valor(3));
      linha.bGravadosLidos = nota.bCapaGravada;
      if (linha.bGravadosLidos)
        for (int i = 0; i < nValoresItem; ++i)
          linha.aGravados[size_t(i)] = cmd.Valor(5 + i);
    }
    cmd.Fecha();
    bPvItensLidos = true;
  }
  const std::optional<qint64> iQuantidade = Milionesimos(qCom);
  // By the quantity in the purchase unit first, then by the quantity.
  for (const bool bConversao : {true, false})
    for (TItemNota& item : vPvItensNota) {
      // For example, a product bought as 2 boxes and stocked as 24 units matches 2 in the purchase
      // unit. Running that pass over all the rows first keeps an earlier row with a plain quantity
      // of 2 from being taken instead.
      const std::optional<qint64>& iComparada = bConversao ? item.iQtdConversao : item.iQuantidade;
      if (!item.bUsada && item.iItem == iItemEstoque && iComparada && iComparada == iQuantidade) {
        // A used row is not offered again, so two products with the same code and quantity take
        // two rows, in the order of ORDEM.
        item.bUsada = true;
        return &item;
      }
    }
  return nullptr;
}

// Tries each prefix until a row of the invoice is found. When no prefixed code exists in stock,
// sMensagem stays empty and the product is passed over; when one exists but the invoice has no row
// for it, the message makes the invoice fail.
bool TAtualizaNota::AtualizaItemPeca(const TNotaArmazenada& nota, const QString& sChave, const TProduto& Produto,
                                     int iProduto, QString& sMensagem)
{
  const auto* pICMS = Produto.Imposto()->ICMS();
  TICMSEntrada icms;
  // The product's own base, value and rate are taken for CST 10 only; with other codes icms keeps
  // its initial values, and those are written.
  if (pICMS->CST() == u"10")
    icms = {pICMS->vBC(), pICMS->vICMS(), pICMS->pICMS()};
  // The cleaning applies to the document's code alone; the prefix goes in front afterwards,
  // exactly as the list gives it.
  const QString sCodigo = opcoesPv.Limpeza.Aplica(Produto.cProd());

  for (const QString& sPrefixo : lPvPrefixos) {
    const std::optional<TItemEstoque> item = BuscaItemEstoque(sPrefixo + sCodigo);
    if (!item)
      continue;
    if (const TItemNota* pLinha = LocalizaItemNota(nota, item->iItem, Produto.qCom()))
      return EscreveItemPeca(nota, sChave, Produto, iProduto, *pLinha, icms, *item, sMensagem);

    // The replacement chain of the code, until it ends or comes back to a code already seen.
    QStringList lVistos{item->sItemPub};
    QString sAtual = item->sItemPub;
    for (;;) {
      sAtual = BuscaSubstituto(sAtual);
      // With A replaced by B, B by C and C by A, the list holds A, B and C when A comes back, and
      // the loop ends. Without the list such a ring would never end.
      if (sAtual.isEmpty() || lVistos.contains(sAtual))
        break;
      lVistos.append(sAtual);
      const std::optional<TItemEstoque> substituto = BuscaItemEstoque(sAtual);
      // A replacement that is not in stock does not end the search: sAtual already holds its code,
      // and the chain goes on from there.
      if (!substituto)
        continue;
      if (const TItemNota* pLinha = LocalizaItemNota(nota, substituto->iItem, Produto.qCom())) {
        // The row to update carries the replacement's item number, but NCM and factory code remain
        // those of the original item, so the tax lookup is made for the original.
        TItemEstoque escrito = *item;
        escrito.iItem = substituto->iItem;
        return EscreveItemPeca(nota, sChave, Produto, iProduto, *pLinha, icms, escrito, sMensagem);
      }
    }
    // Not final yet: the next prefix may still find a row, and EscreveItemPeca then clears this
    // text or puts its own in its place.
    sMensagem = PrefixoLinha(nota, sChave) + QStringLiteral(" Item não Encontrado na Nota (") + Produto.cProd() +
                QStringLiteral(").");
  }
  return false;
}

TAtualizaNota::TTributacaoItem TAtualizaNota::BuscaTributacao(const TNotaArmazenada& nota, const TItemEstoque& item)
{
  // The key holds every varying argument of the two calls below, so equal keys mean equal
  // questions. An argument added to either call belongs in the key as well, or one item would
  // receive another's margin.
  const TChaveTributacao chave{nota.iEmpresa,   nota.iRevenda, nota.sTransacao,    nota.iCliente,
                               nota.sUFCliente, item.sNCM,     item.sItemDeFabrica};
  if (const auto* pTributacao = mPvTributacao.Procura(chave))
    return *pTributacao;
  TTributacaoItem t;
  t.iCodTributacao =
      geralPv.RetornaCodTributacao(nota.iEmpresa, nota.iRevenda, nota.sTransacao, 0, nota.iCliente, item.sNCM, 0);
  // Needs the tax code found just above, so the two calls cannot change places.
  t.dMargem = funcoesPv.BuscaPercMargemLucro(nota.iEmpresa, nota.iRevenda, nota.iCliente, t.iCodTributacao,
                                             nota.sTransacao, nota.sUFCliente, item.sNCM, item.sItemDeFabrica);
  return mPvTributacao.Guarda(chave, t);
}

bool TAtualizaNota::EscreveItemPeca(const TNotaArmazenada& nota, const QString& sChave, const TProduto& Produto,
                                    int iProduto, const TItemNota& linha, const TICMSEntrada& icms,
                                    const TItemEstoque& item, QString& sMensagem)
{
  // The fiscal codes go into integer columns: each within its domain, or the item fails.
  const auto* pICMS = Produto.Imposto()->ICMS();
  // Checked before anything is written. An empty optional means an invalid code; the loop below
  // reports the first one, in the order CFOP, Origem, CST, and past it all three can be
  // dereferenced.
  const std::optional<QVariant> vCFOP = ValorCodigo(Produto.CFOP(), 4, 4);
  const std::optional<QVariant> vOrigem = ValorCodigo(pICMS->orig(), 1, 1);
  const std::optional<QVariant> vCST = ValorCodigo(pICMS->CST(), 2, 3);
  for (const auto& [pValor, sNome, sTexto] :
       {std::tuple{&vCFOP, "CFOP", Produto.CFOP()}, std::tuple{&vOrigem, "Origem", pICMS->orig()},
        std::tuple{&vCST, "CST", pICMS->CST()}})
    if (!*pValor) {
      sMensagem = PrefixoLinha(nota, sChave) + QStringLiteral(" NOK. %1 inválido (%2) no item %3 (%4).")
                                                   .arg(QLatin1String(sNome), sTexto.trimmed())
                                                   .arg(iProduto + 1)
                                                   .arg(Produto.cProd());
      return false;
    }

  const TTributacaoItem t = BuscaTributacao(nota, item);
  // Removes the message that an earlier prefix may have left when it found no row.
  sMensagem.clear();
  // Same order as aColunasItem, both for the update and for the comparison with the stored values.
  // The item number counts from 1, so the product at index 0 is written as 1.
  std::vector<QVariant> vValores{
      Duas(pICMS->vBCST()), Duas(pICMS->vICMSST()), Duas(icms.vBC), Duas(icms.vICMS), Duas(icms.pICMS),
      Duas(t.dMargem),      iProduto + 1,           *vCFOP,         *vOrigem,         *vCST};
  // An unchanged row counts as updated, which spares the write and still lets the invoice end as
  // OK.
  if (linha.bGravadosLidos && JaGravados(linha.aGravados, vValores))
    return true;
  cmdAtualizaItem.Executa(trPv, ValoresComChave(std::move(vValores), nota, {item.iItem, linha.iOrdem}));
  // Thrown instead of returned as a message: the remaining products are not tried and the invoice
  // is undone at once.
  if (cmdAtualizaItem.LinhasAfetadas() < 1)
    throw EFalhaNota(
        QStringLiteral("o item %1 (%2) da nota não foi atualizado.").arg(iProduto + 1).arg(Produto.cProd()));
  return true;
}

bool TAtualizaNota::AtualizaItemVeiculo(const TNotaArmazenada& nota, const QString& sChave, const TProduto& Produto,
                                        int iProduto, QString& sMensagem)
{
  sMensagem.clear();
  // The product's own row: the one of its chassis when the document names it, else the row in
  // the product's position.
  const QString sChassi = Produto.veicProd()->chassi().trimmed();
  // The rows are read again for each product, so a value written for an earlier product of the
  // same invoice is already seen here.
  cmdVeiculos.Executa(trPv, nota.Valores());
  std::optional<int> iOrdem;
  double dValorAtual = 0;
  for (int iLinha = 0; cmdVeiculos.Proxima(); ++iLinha) {
    // Without a chassis, the product at index 1 takes the second row by ORDEM. With one, only the
    // chassis counts, whatever the row's position, and upper or lower case makes no difference.
    const bool bEsta =
        sChassi.isEmpty() ? iLinha == iProduto : Texto(cmdVeiculos.Valor(1)).compare(sChassi, Qt::CaseInsensitive) == 0;
    if (bEsta) {
      iOrdem = cmdVeiculos.Valor(0).toInt();
      dValorAtual = cmdVeiculos.Valor(4).toDouble();
      break;
    }
  }
  cmdVeiculos.Fecha();
  if (!iOrdem) {
    sMensagem = PrefixoLinha(nota, sChave) + QStringLiteral(" Item não Encontrado na nota (") + Produto.cProd() +
                QStringLiteral(").");
    return false;
  }
  const auto* pICMS = Produto.Imposto()->ICMS();
  // A row that already has a value is left as it is, unlike the parts, whose values are replaced.
  // As sMensagem is empty, the product is passed over without failing the invoice.
  if (dValorAtual != 0 || pICMS->vICMS() == 0)
    return false;

  // The three values follow the markers of cmdAtualizaVeiculo: base, rate, value. The invoice's
  // key and the ORDEM of the row found above complete the condition.
  cmdAtualizaVeiculo.Executa(
      trPv, ValoresComChave({Duas(pICMS->vBC()), Duas(pICMS->pICMS()), Duas(pICMS->vICMS())}, nota, {*iOrdem}));
  if (cmdAtualizaVeiculo.LinhasAfetadas() < 1)
    throw EFalhaNota(QStringLiteral("o veículo %1 da nota não foi atualizado.").arg(iProduto + 1));
  return true;
}
