// Small lookups other windows ask of the general functions: the user's menu rights per company
// and dealership, dealer parameter switches, one column of a transaction type or of a supplier
// source, a function's description, the purchase cost of a used vehicle and the form numbers of
// rental invoices. They read and never write. Column names asked by callers are checked against
// the table's own columns; every other value reaches SQL bound.

#include "modules/funcoes/FuncoesGerais.h"
#include "modules/funcoes/FuncoesGeraisServer.h"
#include "modules/funcoes/integracoes/ApoioIntegracoes.h"

#include "app/Aplicacao.h"
#include "app/FiltrosSql.h"
#include "app/Texto.h"
#include "db/Conexao.h"
#include "modules/geral/Geral.h"
#include "modules/geral/GeralServer.h"

#include <cmath>

namespace {

// The value of one column of the row whose key column holds the key, as text ("" when there is
// no row). The column must be one of the table's: anything else raises before a statement with
// it is built.
QString LeAtributo(TSQLConnection* pConexao, const QString& sTabela, const QString& sChave, const QVariant& vChave,
                   const QString& sColuna)
{
  // A dataset of its own, so the check does not disturb the module's shared auxiliary datasets.
  TSQLDataSet sds;
  sds.SetSQLConnection(pConexao);
  // The condition is never true, so no row comes back, yet opening the query still gives the
  // table's column definitions.
  sds.SetCommandText(u"select * from %1 where 1 = 0"_qs.arg(sTabela));
  sds.Open();
  bool bExiste = false;
  for (const TFieldDef& def : sds.Campos())
    bExiste = bExiste || def.Name.compare(sColuna, Qt::CaseInsensitive) == 0;
  sds.Close();
  // This check is what allows the column name to be put into the SELECT as text, since a name
  // cannot be bound like a value. The table and key names skip it, because the callers here pass
  // them as literals.
  if (!bExiste)
    throw EDatabaseError(u"Coluna desconhecida: %1"_qs.arg(sColuna));
  const std::optional<QVariantList> linha = PrimeiraLinha(
      &sds, u" SELECT %1 FROM %2 WHERE %3 = :CHAVE"_qs.arg(sColuna, sTabela, sChave), {{u"CHAVE"_qs, vChave}});
  return linha ? linha->at(0).toString() : QString();
}

// On only when there is a row and its first column, trimmed, is exactly a capital "S". No row, an
// empty value or a small "s" counts as off.
bool FlagLigada(const std::optional<QVariantList>& linha) { return linha && linha->at(0).toString().trimmed() == u"S"; }

} // namespace

// ---------------------------------------------------------------- access lookups

bool TdmFuncoesGeraisServer::BuscaMenuLiberado(int PMenu, int PUsuario)
{
  // User 0 is let through without a grant while its group is 0; the group is looked up for that
  // user alone. Everyone else needs a row in the table.
  if (PUsuario == 0 && BuscaGrupo(0) == 0)
    return true;
  // Only the existence of the row matters, not its content. The grant must be for the
  // application's current company and dealership.
  return PrimeiraLinha(Sds(u"sdsAux"_qs),
                       u"select MENU   from GER_USUARIO_MENU  where MENU    = :MENU   and USUARIO = :USUARIO"
                       "   and EMPRESA = :EMPRESA   and REVENDA = :REVENDA"_qs,
                       {{u"MENU"_qs, PMenu},
                        {u"USUARIO"_qs, PUsuario},
                        {u"EMPRESA"_qs, pPvAplicacao->Empresa()},
                        {u"REVENDA"_qs, pPvAplicacao->Revenda()}})
      .has_value();
}

QString TdmFuncoesGeraisServer::VerificaEmpresaRevenda(const QString& sPfCampo, const QString& sPfEmpresaRevenda,
                                                       int iPfMenu, int iPfUsuario)
{
  // User 0 and users of group 0 get the list back exactly as it came, spaces included, with no
  // item checked.
  if (iPfUsuario == 0 || BuscaGrupo(iPfUsuario) == 0)
    return sPfCampo;
  // The general module's auxiliary dataset, as the rights checks of that module use it.
  TSQLDataSet* sds = pPvGeralServer ? pPvGeralServer->Sds(u"sdsAux"_qs) : Sds(u"sdsAux"_qs);
  // Whether the menu is granted to the user in the company (and the dealership, when given).
  auto concedido = [&](int iEmpresa, std::optional<int> iRevenda) {
    // Without a dealership, a grant in any dealership of the company is enough. With one, the row
    // must match it too, and the value is bound only when the text names its parameter.
    QString sComando = u" select MENU                from GER_USUARIO_MENU   where EMPRESA = :EMPRESA"_qs;
    QVariantMap v{{u"EMPRESA"_qs, iEmpresa}, {u"USUARIO"_qs, iPfUsuario}, {u"MENU"_qs, iPfMenu}};
    if (iRevenda) {
      sComando += u"    and REVENDA = :REVENDA"_qs;
      v.insert(u"REVENDA"_qs, *iRevenda);
    }
    sComando += u"    and USUARIO = :USUARIO    and MENU =    :MENU"_qs;
    return PrimeiraLinha(sds, sComando, v).has_value();
  };
  const QString sModo = sPfEmpresaRevenda;
  QString sResultado;
  // Items count from 1, and the first one that is blank after trimming ends the loop, its only
  // exit. The list must therefore have no gaps: whatever follows an empty item is not read.
  for (int i = 1;; ++i) {
    const QString sItem = ExtraiCampo(sPfCampo, i, u',').trimmed();
    if (sItem.isEmpty())
      break;
    // Each item costs one query at most. An item that is not a whole number is dropped without an
    // error, and a mode other than "E", "R" or "ER" leaves the result empty.
    bool bOk = false;
    if (sModo == u"E") {
      const int iEmpresa = sItem.toInt(&bOk);
      if (bOk && concedido(iEmpresa, std::nullopt))
        sResultado += sItem + u", "_qs;
    } else if (sModo == u"R") {
      const int iRevenda = sItem.toInt(&bOk);
      // In this mode the items are dealership numbers alone, so they are read as dealerships of
      // the application's current company.
      if (bOk && concedido(pPvAplicacao->Empresa(), iRevenda))
        sResultado += sItem + u", "_qs;
    } else if (sModo == u"ER") {
      // Here an item is a company and dealership pair: "1.2" is company 1, dealership 2. Both
      // halves must convert, so "1" or "1.x" is dropped. With "1.1,1.2,2.1" and grants for 1.1 and
      // 2.1, the text collected is "1.1,2.1,".
      const QString sEmpresa = ExtraiCampo(sItem, 1, u'.').trimmed();
      const QString sRevenda = ExtraiCampo(sItem, 2, u'.').trimmed();
      bool bOkRevenda = false;
      const int iEmpresa = sEmpresa.toInt(&bOk);
      const int iRevenda = sRevenda.toInt(&bOkRevenda);
      if (bOk && bOkRevenda && concedido(iEmpresa, iRevenda))
        sResultado += sEmpresa + u'.' + sRevenda + u',';
    }
  }
  // Each item kept was added with a separator after it, so the last one leaves a comma too many.
  return TiraVirgulasExtremas(sResultado);
}

// ---------------------------------------------------------------- dealer parameter switches

bool TdmFuncoesGeraisServer::PartwellLiberado(TDBXCallback* cbPfMensagem, int PEmpresa, int PRevenda,
                                              bool ExibirMensagem)
{
  // -1 stands for the application's current company or dealership. The two are replaced
  // separately, so a given company can go with the current dealership.
  const int iEmpresa = PEmpresa == -1 ? pPvAplicacao->Empresa() : PEmpresa;
  const int iRevenda = PRevenda == -1 ? pPvAplicacao->Revenda() : PRevenda;
  bool bLiberado = false;
  try {
    bLiberado = FlagLigada(PrimeiraLinha(
        Sds(u"sdsAux"_qs), u" select PARTWELL from QVB_PARAMETRO where EMPRESA = :EMPRESA   and REVENDA = :REVENDA"_qs,
        {{u"EMPRESA"_qs, iEmpresa}, {u"REVENDA"_qs, iRevenda}}));
  } catch (const std::exception&) {
    // A query that fails counts as not released, so the caller gets an answer instead of the
    // error, and the warning below is sent in that case as well.
    bLiberado = false;
  }
  if (!bLiberado && ExibirMensagem)
    EnviaAviso(cbPfMensagem, "mtWarning", u"Partwell não liberado para uso nesta revenda."_qs);
  return bLiberado;
}

bool TdmFuncoesGeraisServer::UsaIntegracaoSimova(int iPfEmpresa, int iPfRevenda)
{
  // Unlike PartwellLiberado, this takes the company and dealership as given, with no -1
  // replacement, and sends no message. A failed query answers the same false as a switch that is
  // off.
  try {
    return FlagLigada(PrimeiraLinha(
        Sds(u"sdsAux"_qs),
        u"select USA_INTEGRACAO   from SIM_PARAMETRO  where EMPRESA = :EMPRESA and   REVENDA = :REVENDA"_qs,
        {{u"EMPRESA"_qs, iPfEmpresa}, {u"REVENDA"_qs, iPfRevenda}}));
  } catch (const std::exception&) {
    return false;
  }
}

// ---------------------------------------------------------------- attribute lookups

QString TdmFuncoesGeraisServer::BuscaAtributoTransacao(const QString& Transacao, const QString& Atributo,
                                                       TDBXCallback* cbPfMensagem, bool ExibirMsgErro)
{
  const QString sColuna = Atributo.toUpper();
  try {
    // A transaction that does not exist is no error here: it gives an empty text and no message.
    // Only what LeAtributo raises, an unknown column or a database failure, reaches the handler.
    return LeAtributo(pPvConexao->SQLConnection(), u"FAT_TIPO_TRANSACAO"_qs, u"TIPO_TRANSACAO"_qs, Transacao, sColuna);
  } catch (const std::exception&) {
    if (ExibirMsgErro)
      EnviaAviso(
          cbPfMensagem, "mtError",
          u"[Erro 2368] Não foi possível obter o campo [%1] da transação [%2]."_qs.arg(sColuna, QuotedStr(Transacao)));
    // Callers cannot tell this empty text from a missing row or an empty column. With
    // ExibirMsgErro off, the failure leaves no other sign.
    return QString();
  }
}

QString TdmFuncoesGeraisServer::BuscaAtributoFonteFornecedora(int Fonte, const QString& Atributo,
                                                              TDBXCallback* cbPfMensagem, bool ExibirMsgErro)
{
  const QString sColuna = Atributo.toUpper();
  try {
    // Same path as BuscaAtributoTransacao, with the key bound as an integer instead of a text.
    return LeAtributo(pPvConexao->SQLConnection(), u"FAT_FONTE"_qs, u"FONTE"_qs, Fonte, sColuna);
  } catch (const std::exception&) {
    if (ExibirMsgErro)
      EnviaAviso(
          cbPfMensagem, "mtError",
          u"[Erro 2369] Não foi possível obter o campo [%1] da fonte fornecedora [%2]."_qs.arg(sColuna).arg(Fonte));
    return QString();
  }
}

QString TdmFuncoesGeraisServer::BuscaDescricaoFuncao(int pfFuncao)
{
  const std::optional<QVariantList> linha = PrimeiraLinha(
      Sds(u"sdsAux"_qs), u"select DES_FUNCAO from GER_FUNCAO where FUNCAO = :FUNCAO"_qs, {{u"FUNCAO"_qs, pfFuncao}});
  // A missing function gives this fixed text, ready to show. A database error is not caught here
  // and goes to the caller.
  return linha ? linha->at(0).toString() : u"FUNÇÃO NÃO ENCONTRADA"_qs;
}

double TdmFuncoesGeraisServer::BuscaValorCompraVeicUsado(const QString& pEmpresa, const QString& pVeiculo)
{
  bool bOk = false;
  // Spaces around the number are accepted, so " 3 " is company 3, while an empty text or "3A"
  // raises before any query runs.
  const int iEmpresa = pEmpresa.trimmed().toInt(&bOk);
  if (!bOk)
    throw EDatabaseError(u"Empresa inválida: %1"_qs.arg(pEmpresa));
  // The cost comes from the movement of the invoice the vehicle came in with: the vehicle's row
  // holds that invoice's whole key, in the NFENTRADA columns, and all six must match. Dropping one
  // could bring in the movement of another invoice, and only the first row is read.
  const std::optional<QVariantList> linha = PrimeiraLinha(
      Sds(u"sdsAux1"_qs),
      u" select FMV.VAL_CUSTO    from VEI_VEICULO VEI, FAT_MOVIMENTO_VEICULO FMV   where VEI.EMPRESA = :EMPRESA"
      "        and VEI.VEICULO = :VEICULO"
      "        and FMV.EMPRESA = VEI.EMPRESA_NFENTRADA"
      "        and FMV.REVENDA = VEI.REVENDA_NFENTRADA"
      "        and FMV.NUMERO_NOTA_FISCAL = VEI.NUMERO_NOTA_NFENTRADA"
      "        and FMV.SERIE_NOTA_FISCAL = VEI.SERIE_NOTA_NFENTRADA"
      "        and FMV.TIPO_TRANSACAO = VEI.TIPO_TRANSACAO_NFENTRADA"
      "        and FMV.CONTADOR = VEI.CONTADOR_NFENTRADA"_qs,
      {{u"EMPRESA"_qs, iEmpresa}, {u"VEICULO"_qs, pVeiculo}});
  // 0.0 is also the answer when the vehicle or its entry movement is not found, so it does not
  // prove a cost of zero.
  return linha ? linha->at(0).toDouble() : 0.0;
}

// ---------------------------------------------------------------- rental forms

int TdmFuncoesGeraisServer::FormularioLocacao(const QString& PTransacao, int PContato, const QString& sColuna)
{
  // Both queries below use this one dataset in turn, so the first must be read to its end and
  // closed before the second sets its own text.
  TSQLDataSet* sds = Sds(u"sdsAux"_qs);
  try {
    const QVariantMap vNota{{u"EMPRESA"_qs, pPvAplicacao->Empresa()},
                            {u"REVENDA"_qs, pPvAplicacao->Revenda()},
                            {u"TIPO_TRANSACAO"_qs, PTransacao},
                            {u"CONTATO"_qs, PContato}};
    sds->Close();
    sds->SetCommandText(u"select DISTINCT MODALIDADE  from FAT_MOVIMENTO_CAPA   where EMPRESA        = :EMPRESA"
                        " and   REVENDA        = :REVENDA and   TIPO_TRANSACAO = :TIPO_TRANSACAO"
                        " and   CONTATO        = :CONTATO"_qs);
    for (auto it = vNota.constBegin(); it != vNota.constEnd(); ++it)
      sds->Params().ParamByName(it.key()).SetValue(it.value());
    sds->Open();
    QStringList lModalidades;
    for (; !sds->Eof(); sds->Next())
      lModalidades << sds->Valor(0).toString().trimmed();
    sds->Close();
    // The contact's invoices must all have the one modality "O". No invoice gives an empty list,
    // and "O" beside another modality gives two entries; both answer 0 without reading the
    // parameters.
    if (lModalidades != QStringList{u"O"_qs})
      return 0;
    // The column is one of the two form columns this module names.
    const std::optional<QVariantList> linha = PrimeiraLinha(
        sds, u" SELECT %1  FROM LOC_PARAMETRO       WHERE EMPRESA = :EMPRESA   AND REVENDA = :REVENDA"_qs.arg(sColuna),
        {{u"EMPRESA"_qs, pPvAplicacao->Empresa()}, {u"REVENDA"_qs, pPvAplicacao->Revenda()}});
    return linha ? linha->at(0).toInt() : 0;
  } catch (const std::exception&) {
    // The first query may have failed while open, so the shared dataset is closed here. The caller
    // then sees 0, the same answer as for no form.
    sds->Close();
    return 0;
  }
}

int TdmFuncoesGeraisServer::BuscaFormularioNotaLocacao(const QString& PTransacao, int PContato)
{
  // FormularioLocacao puts this name straight into its SELECT, so it has to stay a literal and not
  // become a caller's text.
  return FormularioLocacao(PTransacao, PContato, u"MODELO_NFLOCACAO"_qs);
}

int TdmFuncoesGeraisServer::BuscaFormularioBloquetoLocacao(const QString& PTransacao, int PContato)
{
  return FormularioLocacao(PTransacao, PContato, u"MODELO_BLOQUETO"_qs);
}

// ---------------------------------------------------------------- client forwarders

bool TFuncoesGeraisConsultasDiversas::PartwellLiberado(int PEmpresa, int PRevenda, bool ExibirMensagem)
{
  // The forwarders add the general module's message callback, through which the server side
  // reaches the user. A -1 passes unchanged and is replaced there.
  return pPvServidor->PartwellLiberado(pPvGeral->MensagemCallback(), PEmpresa, PRevenda, ExibirMensagem);
}

QString TFuncoesGeraisConsultasDiversas::BuscaAtributoTransacao(const QString& Transacao, const QString& Atributo,
                                                                bool ExibirMsgErro)
{
  return pPvServidor->BuscaAtributoTransacao(Transacao, Atributo, pPvGeral->MensagemCallback(), ExibirMsgErro);
}

QString TFuncoesGeraisConsultasDiversas::BuscaAtributoFonteFornecedora(double Fonte, const QString& Atributo,
                                                                       bool ExibirMsgErro)
{
  // The source number arrives as a double and is rounded to the nearest integer, since a plain
  // cast would cut 2.9999999 to 2 and look up another source.
  return pPvServidor->BuscaAtributoFonteFornecedora(int(std::llround(Fonte)), Atributo, pPvGeral->MensagemCallback(),
                                                    ExibirMsgErro);
}
