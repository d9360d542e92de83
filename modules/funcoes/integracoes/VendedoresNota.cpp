// The salespeople credited on an invoice (at most one normal salesperson, any number of
// aggregated ones, each salesperson once) and the customer-pool mark of a customer.

#include "modules/funcoes/FuncoesGerais.h"
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/integracoes/ApoioIntegracoes.h"

#include "db/Conexao.h"
#include "modules/geral/Geral.h"

namespace {

// Starts with its own where, so it goes right after the table name or the SET list, and further
// conditions begin with AND. ValoresNota fills exactly these six parameters; a change to one needs
// the same change in the other.
const QString sChaveNota = u" where EMPRESA            = :EMPRESA"
                           "    and REVENDA            = :REVENDA"
                           "    and NUMERO_NOTA_FISCAL = :NUMERO_NOTA_FISCAL"
                           "    and SERIE_NOTA_FISCAL  = :SERIE_NOTA_FISCAL"
                           "    and TIPO_TRANSACAO     = :TIPO_TRANSACAO"
                           "    and CONTADOR           = :CONTADOR"_qs;

QVariantMap ValoresNota(int Empresa, int Revenda, double NotaFiscal, const QString& Serie, const QString& TipoTransacao,
                        int Contador)
{
  return {{u"EMPRESA"_qs, Empresa},
          {u"REVENDA"_qs, Revenda},
          {u"NUMERO_NOTA_FISCAL"_qs, NotaFiscal},
          {u"SERIE_NOTA_FISCAL"_qs, Serie},
          {u"TIPO_TRANSACAO"_qs, TipoTransacao},
          {u"CONTADOR"_qs, Contador}};
}

const QString sVendedorJaAssociado = u"[Erro 2353] O vendedor selecionado já está associado a esta nota fiscal."_qs;

} // namespace

// Counts the matching rows and answers true from one upwards. Vendedor -1 stands for any
// salesperson, and type N also takes the rows whose TIPO_VENDEDOR is null, which therefore count
// as normal.
bool TdmFuncoesGeraisServer::ExisteVendedorTipo(int Empresa, int Revenda, double NotaFiscal, const QString& Serie,
                                                const QString& TipoTransacao, int Contador, const QString& TipoVendedor,
                                                int Vendedor)
{
  QVariantMap v = ValoresNota(Empresa, Revenda, NotaFiscal, Serie, TipoTransacao, Contador);
  QString sComando = u" select count(EMPRESA) CONTA    from FAT_NOTAS_VENDEDOR    "_qs + sChaveNota;
  const QString sTipo = TipoVendedor.toUpper();
  if (sTipo == u"A")
    sComando += u"    and TIPO_VENDEDOR      = 'A'"_qs;
  else if (sTipo == u"N")
    sComando += u"    and ((TIPO_VENDEDOR    = 'N') or          (TIPO_VENDEDOR is NULL)) "_qs;
  // Any other type counts the salespeople of every type.
  if (Vendedor != -1) {
    sComando += u"   AND VENDEDOR = :VENDEDOR"_qs;
    v.insert(u"VENDEDOR"_qs, Vendedor);
  }
  const std::optional<QVariantList> linha = PrimeiraLinha(Sds(u"sdsAux"_qs), sComando, v);
  return linha && linha->at(0).toInt() > 0;
}

// The lookups run first and the three operations decide on their results; any other operation word
// returns false. TipoVendedor matters to DELETE only: INSERT picks the type itself and UPDATE
// leaves it unchanged. An UPDATE without a new salesperson and an exception return false without a
// message.
bool TdmFuncoesGeraisServer::ManutencaoVendedorNota(const QString& TipoOperacao, int Empresa, int Revenda,
                                                    double NotaFiscal, const QString& Serie,
                                                    const QString& TipoTransacao, int Contador, int Vendedor,
                                                    const QString& TipoVendedor, TDBXCallback* cbPfMensagem,
                                                    int NovoVendedor)
{
  try {
    auto existe = [&](const char* sTipo, int iVendedor) {
      return ExisteVendedorTipo(Empresa, Revenda, NotaFiscal, Serie, TipoTransacao, Contador,
                                QString::fromLatin1(sTipo), iVendedor);
    };
    const bool bTemNormal = existe("N", -1);
    const bool bTemAgregado = existe("A", -1);
    const bool bVendedorNaNota = existe("A", Vendedor) || existe("N", Vendedor);
    const bool bNovoNaNota = NovoVendedor != -1 && (existe("A", NovoVendedor) || existe("N", NovoVendedor));
    QString sTipo = TipoVendedor.toUpper();
    // An empty type counts as normal, so a DELETE that leaves it out while the invoice has
    // aggregated salespeople is refused with error 2354.
    if (sTipo.isEmpty())
      sTipo = u"N"_qs;
    const QString sOperacao = TipoOperacao.toUpper();
    TSQLDataSet* sds = Sds(u"sdsAux"_qs);
    QVariantMap v = ValoresNota(Empresa, Revenda, NotaFiscal, Serie, TipoTransacao, Contador);
    v.insert(u"VENDEDOR"_qs, Vendedor);

    if (sOperacao == u"INSERT") {
      if (bVendedorNaNota) {
        EnviaAviso(cbPfMensagem, "mtError", sVendedorJaAssociado);
        return false;
      }
      // The first salesperson of an invoice without a normal one is the normal salesperson.
      v.insert(u"TIPO_VENDEDOR"_qs, bTemNormal ? u"A"_qs : u"N"_qs);
      ExecutaComando(sds,
                     u"INSERT INTO FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,"
                     " TIPO_TRANSACAO, CONTADOR, VENDEDOR, TIPO_VENDEDOR) VALUES (:EMPRESA , :REVENDA ,"
                     " :NUMERO_NOTA_FISCAL , :SERIE_NOTA_FISCAL , :TIPO_TRANSACAO , :CONTADOR , :VENDEDOR ,"
                     " :TIPO_VENDEDOR)"_qs,
                     v);
      return true;
    }
    if (sOperacao == u"UPDATE") {
      if (NovoVendedor == -1)
        return false;
      // Keeps a salesperson from appearing twice on the invoice. Replacing salesperson 7 by 7 is
      // refused as well, since 7 is already there.
      if (bNovoNaNota) {
        EnviaAviso(cbPfMensagem, "mtError", sVendedorJaAssociado);
        return false;
      }
      v.insert(u"NOVO_VENDEDOR"_qs, NovoVendedor);
      // Only VENDEDOR changes; TIPO_VENDEDOR stays, so the new salesperson takes over the role of
      // the old one, normal or aggregated.
      ExecutaComando(sds,
                     u" UPDATE FAT_NOTAS_VENDEDOR SET      VENDEDOR                  = :NOVO_VENDEDOR"_qs + sChaveNota +
                         u"   AND VENDEDOR            = :VENDEDOR"_qs,
                     v);
      return true;
    }
    if (sOperacao == u"DELETE") {
      const QString sDelete =
          u" DELETE FROM FAT_NOTAS_VENDEDOR "_qs + sChaveNota + u"   AND VENDEDOR            = :VENDEDOR"_qs;
      // The added type condition limits the delete to aggregated rows, so naming the normal
      // salesperson here removes nothing.
      if (sTipo == u"A" && bTemAgregado) {
        ExecutaComando(sds, sDelete + u"   AND TIPO_VENDEDOR       = 'A'"_qs, v);
        return true;
      }
      // Keeps what INSERT sets up: while there are aggregated salespeople there is a normal one
      // too. With 7 as normal and 9 as aggregated, 9 has to be deleted first.
      if (sTipo == u"N" && bTemAgregado) {
        EnviaAviso(cbPfMensagem, "mtError",
                   u"[Erro 2354] O vendedor normal não pode ser excluído se existirem vendedores agregados"_qs);
        return false;
      }
      ExecutaComando(sds, sDelete, v);
      // The flags read at the start describe the invoice before the delete, so both types are
      // counted again. The message does not undo anything: the delete stands and the result is
      // true.
      if (!existe("N", -1) && !existe("A", -1))
        EnviaAviso(cbPfMensagem, "mtError",
                   u"[Erro 2355] Observe que a nota fiscal não possui mais nenhum vendedor. \r\n"
                   "Notas fiscais sem vendedor podem afetar a emissão de vários relatórios!"_qs);
      return true;
    }
    return false;
  } catch (const std::exception&) {
    // ExisteVendedorTipo and the commands above share this dataset, so it is closed here rather
    // than left in the state the failure put it in.
    Sds(u"sdsAux"_qs)->Close();
    return false;
  }
}

// A failure is neither raised nor returned; it is told only through the callback. A caller with
// its own open transaction therefore gets control back normally and still has to end that
// transaction.
void TdmFuncoesGeraisServer::AtualizaClienteBolsao(int pCliente, const QString& pValor, TDBXCallback* cbPfMensagem)
{
  // A transaction of its own only when the caller has none open; inside the caller's, the
  // caller commits or rolls back.
  const bool bEmTransacao = pPvConexao->EmTransacao();
  try {
    pPvConexao->TratarTransacao(u"I"_qs, bEmTransacao);
    // An empty value leaves the customer as it is and only ends the step begun above; bEmTransacao
    // goes along with each call so that the caller's transaction can be told from one begun here.
    if (pValor.isEmpty()) {
      pPvConexao->TratarTransacao(u"R"_qs, bEmTransacao);
      return;
    }
    ExecutaComando(Sds(u"sdsAux"_qs), u"UPDATE FAT_CLIENTE    SET BOLSAO = :BOLSAO WHERE CLIENTE = :CLIENTE"_qs,
                   {{u"BOLSAO"_qs, pValor}, {u"CLIENTE"_qs, pCliente}});
    pPvConexao->TratarTransacao(u"C"_qs, bEmTransacao);
  } catch (const std::exception&) {
    // Rolls back only a transaction begun here, and only if it is still open: the failure may have
    // come before it started or after it ended.
    if (!bEmTransacao && pPvConexao->EmTransacao())
      pPvConexao->RollbackTransacao();
    EnviaAviso(cbPfMensagem, "mtError",
               u"[Erro 2479] Erro ao atualizar [%1]."_qs.arg(u"Campo \"Bolsão\" do Cadastro de Clientes"_qs));
  }
}

// ---------------------------------------------------------------- client forwarders

bool TFuncoesGeraisVendedoresNota::ManutencaoVendedorNota(const QString& TipoOperacao, int Empresa, int Revenda,
                                                          double NotaFiscal, const QString& Serie,
                                                          const QString& TipoTransacao, int Contador, int Vendedor,
                                                          const QString& TipoVendedor, int NovoVendedor)
{
  // On the server the callback comes before NovoVendedor, so the arguments do not simply follow
  // this method's own parameter list.
  return pPvServidor->ManutencaoVendedorNota(TipoOperacao, Empresa, Revenda, NotaFiscal, Serie, TipoTransacao, Contador,
                                             Vendedor, TipoVendedor, pPvGeral->MensagemCallback(), NovoVendedor);
}

void TFuncoesGeraisVendedoresNota::AtualizaClienteBolsao(int pCliente, const QString& pValor)
{
  pPvServidor->AtualizaClienteBolsao(pCliente, pValor, pPvGeral->MensagemCallback());
}
