/*
 * Collects dialogs and answers in lists and writes them as JSON for the front end. The Dialogo
 * methods each build a TDlgMensagem with its buttons, offer its interruption to
 * AtualizarInterrupcao and append it to ListaDlgMsg. Answers are kept in a separate list, which
 * BuscarResposta searches by variable. One Json body per class serves two naming styles through a
 * function that turns field names into member names. The lists own their entries, while extra data
 * is only pointed to and must live until the JSON is written.
 */
#include "app/DlgFrontend.h"

#include "app/JsonOrdenado.h"

#include <stdexcept>

namespace {

// The text null goes in through MembroJson, so the front end gets a JSON null and not a quoted
// word.
QString Referencia(const TObjetoFront* pObjeto) { return pObjeto ? pObjeto->ToJson() : QStringLiteral("null"); }

template <class T>
QString ListaJson(const std::vector<std::unique_ptr<T>>& lstItens)
{
  QStringList lstTextos;
  for (const auto& pItem : lstItens)
    lstTextos.append(pItem->ToJson());
  return TextoArrayJson(lstTextos);
}

// The marshaller's member name of a field: the field's own.
QString NomeCampo(const QString& sCampo) { return sCampo; }

// The platform serialiser's member name of a field.
QString NomeSerializador(const QString& sCampo)
{
  QString sNome = sCampo;
  // The prefix goes only when a capital follows: "FFuncao" becomes "Funcao" and then "funcao",
  // while a name like "Filtro" would only become "filtro". The name must not be empty, as its
  // first character is read unconditionally.
  if (sNome.size() > 1 && sNome.at(0) == u'F' && sNome.at(1).isUpper())
    sNome.remove(0, 1);
  sNome[0] = sNome.at(0).toLower();
  return sNome;
}

} // namespace

QString TDlgBotao::Json(TNomeMembro Nome) const
{
  return TJsonOrdenado()
      .Membro(Nome(QStringLiteral("IdentificadorIcone")), QString(IdentificadorIcone))
      .Membro(Nome(QStringLiteral("PosicaoDoIcone")), QString(PosicaoDoIcone))
      .Membro(Nome(QStringLiteral("TextoDoBotao")), TextoDoBotao)
      .MembroJson(Nome(QStringLiteral("Valor")), Referencia(Valor))
      .Texto();
}

QString TDlgBotao::ToJson(bool) const { return Json(NomeCampo); }

QString TRespostaFront::ToJson(bool) const
{
  return TJsonOrdenado()
      .Membro(QStringLiteral("Variavel"), Variavel)
      .Membro(QStringLiteral("Resposta"), QString(Resposta))
      .Texto();
}

int TDlgMensagem::AddBotao(std::unique_ptr<TDlgBotao> NovoBotao)
{
  ListaDeBotoes.push_back(std::move(NovoBotao));
  return int(ListaDeBotoes.size()) - 1;
}

void TDlgMensagem::Limpar()
{
  TextoDeConfirmacao.clear();
  FFuncao = -1;
  IdentificadorIcone = u' ';
  UsuarioAprovador = -1;
  LimparBotoes();
}

// The naming function is passed on to the buttons, so a dialog and its buttons share one style.
// InformacoesComplementares writes itself through its own ToJson, so its member names are the same
// in both styles.
QString TDlgMensagem::Json(TNomeMembro Nome) const
{
  QStringList lstBotoes;
  for (const auto& pBotao : ListaDeBotoes)
    lstBotoes.append(pBotao->Json(Nome));
  return TJsonOrdenado()
      .Membro(Nome(QStringLiteral("TextoDeConfirmacao")), TextoDeConfirmacao)
      .Membro(Nome(QStringLiteral("FFuncao")), FFuncao)
      .Membro(Nome(QStringLiteral("IdentificadorIcone")), QString(IdentificadorIcone))
      .Membro(Nome(QStringLiteral("UsuarioAprovador")), UsuarioAprovador)
      .MembroJson(Nome(QStringLiteral("ListaDeBotoes")), TextoArrayJson(lstBotoes))
      .MembroJson(Nome(QStringLiteral("InformacoesComplementares")), Referencia(InformacoesComplementares))
      .Membro(Nome(QStringLiteral("StatusCode")), StatusCode)
      .Membro(Nome(QStringLiteral("VarResposta")), VarResposta)
      .Texto();
}

QString TDlgMensagem::ToJson(bool) const { return Json(NomeCampo); }

QString TDlgMensagem::ToJsonString() const { return Json(NomeSerializador); }

// Shared by warnings and aborts, which differ only in the status passed in. What stops the
// operation is oPfInterrupcao, not the status: an abort sent with itSemInterrupcao still leaves
// the operation going on.
void TDlgFrontend::NovoAviso(const QString& sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                             int iPfFuncao, const TObjetoFront* oPfInformacoesComplementares, int iStatus)
{
  auto pDialogo = std::make_unique<TDlgMensagem>();
  pDialogo->IdentificadorIcone = u'!';
  pDialogo->TextoDeConfirmacao = sPfMensagem;
  pDialogo->FFuncao = iPfFuncao;
  pDialogo->UsuarioAprovador = iPfUsuario;
  pDialogo->StatusCode = iStatus;
  pDialogo->InformacoesComplementares = oPfInformacoesComplementares;
  auto pBotao = std::make_unique<TDlgBotao>();
  pBotao->IdentificadorIcone = u'V';
  pBotao->PosicaoDoIcone = u'L';
  pBotao->TextoDoBotao = QStringLiteral("Ok");
  pDialogo->AddBotao(std::move(pBotao));
  AtualizarInterrupcao(oPfInterrupcao);
  AddDlgMensagem(std::move(pDialogo));
}

void TDlgFrontend::DialogoAviso(const QString& sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                                int iPfFuncao, const TObjetoFront* oPfInformacoesComplementares)
{
  NovoAviso(sPfMensagem, iPfUsuario, oPfInterrupcao, iPfFuncao, oPfInformacoesComplementares, 412);
}

void TDlgFrontend::DialogoAbortar(const QString& sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                                  int iPfFuncao, const TObjetoFront* oPfInformacoesComplementares)
{
  NovoAviso(sPfMensagem, iPfUsuario, oPfInterrupcao, iPfFuncao, oPfInformacoesComplementares, 413);
}

void TDlgFrontend::DialogoConfirmacao(const QString& sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                                      int iPfFuncao, const QString& sPfVarResposta)
{
  auto pDialogo = std::make_unique<TDlgMensagem>();
  pDialogo->IdentificadorIcone = u'?';
  pDialogo->TextoDeConfirmacao = sPfMensagem;
  pDialogo->FFuncao = iPfFuncao;
  pDialogo->UsuarioAprovador = iPfUsuario;
  pDialogo->StatusCode = 208;
  pDialogo->VarResposta = sPfVarResposta;
  // The order of the pairs is the order of the buttons in the JSON: "Sim" first, then "Não".
  for (const auto& [cIcone, sTexto] : {std::pair{u'U', QStringLiteral("Sim")}, {u'D', QStringLiteral("Não")}}) {
    auto pBotao = std::make_unique<TDlgBotao>();
    pBotao->IdentificadorIcone = cIcone;
    pBotao->PosicaoDoIcone = u'L';
    pBotao->TextoDoBotao = sTexto;
    pDialogo->AddBotao(std::move(pBotao));
  }
  // The dialog is appended even when an earlier interruption stays in force, so no message is
  // lost.
  AtualizarInterrupcao(oPfInterrupcao);
  AddDlgMensagem(std::move(pDialogo));
}

// The first interruption wins: after itExit, a later itAbort changes nothing. Passing
// itSemInterrupcao while there is none sets ErroProcesso to false.
void TDlgFrontend::AtualizarInterrupcao(TDlgFrontInterruptType NovaInterrupcao)
{
  if (Interrupcao != itSemInterrupcao)
    return;
  Interrupcao = NovaInterrupcao;
  ErroProcesso = NovaInterrupcao != itSemInterrupcao;
}

int TDlgFrontend::AddDlgMensagem(std::unique_ptr<TDlgMensagem> NovoDlgMsg)
{
  ListaDlgMsg.push_back(std::move(NovoDlgMsg));
  return int(ListaDlgMsg.size()) - 1;
}

QString TDlgFrontend::BuscarMensagem(int iPfInd) const
{
  // The sign is tested before the conversion to size_t, where -1 would turn into a huge index.
  if (iPfInd < 0 || iPfInd >= TotalMsgs())
    throw std::out_of_range("Índice de mensagem fora da lista.");
  return ListaDlgMsg[size_t(iPfInd)]->TextoDeConfirmacao;
}

int TDlgFrontend::AddRespostaFront(std::unique_ptr<TRespostaFront> NovaResposta)
{
  ListaRespFront.push_back(std::move(NovaResposta));
  return int(ListaRespFront.size()) - 1;
}

QString TDlgFrontend::BuscarResposta(const QString& Variavel) const
{
  // Searching from the end makes the newest answer win: after 'D' and then 'U' for the same
  // variable, the result is "U".
  for (auto it = ListaRespFront.rbegin(); it != ListaRespFront.rend(); ++it)
    if ((*it)->Variavel == Variavel)
      return QString((*it)->Resposta);
  return {};
}

void TDlgFrontend::Limpar()
{
  // Interrupcao has to be reset here, since AtualizarInterrupcao would otherwise refuse every
  // interruption of the next step. InformacoesComplementares is kept, like the answers.
  Interrupcao = itSemInterrupcao;
  ErroProcesso = false;
  LimparListaDlgMsg();
}

QString TDlgFrontend::ToJson(bool) const
{
  // The interruption is written as its number: 0 for none, 1 for itExit, 2 for itAbort. Reordering
  // the enum would change what the front end receives.
  return TJsonOrdenado()
      .Membro(QStringLiteral("Interrupcao"), int(Interrupcao))
      .MembroJson(QStringLiteral("ListaDlgMsg"), ListaJson(ListaDlgMsg))
      .Membro(QStringLiteral("ErroProcesso"), ErroProcesso)
      .MembroJson(QStringLiteral("ListaRespFront"), ListaJson(ListaRespFront))
      .MembroJson(QStringLiteral("InformacoesComplementares"), Referencia(InformacoesComplementares))
      .Texto();
}
