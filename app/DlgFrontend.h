#pragma once
// The dialogs a server operation would show, collected for the web front end: warnings,
// aborts and confirmations with their buttons, the answers already given, and whether the
// operation goes on, leaves or aborts (the first interruption wins).

#include <QChar>
#include <QString>

#include <memory>
#include <vector>

// Extra data a caller attaches to a dialog or a button for the front end (not owned).
class TObjetoFront
{
public:
  virtual ~TObjetoFront() = default;
  // The object as JSON text.
  virtual QString ToJson() const = 0;
};

enum TDlgFrontInterruptType { itSemInterrupcao, itExit, itAbort };

// Member name of a field in the JSON being written.
using TNomeMembro = QString (*)(const QString&);

// A button: icon "V" OK, "U" Yes, "D" No; position "L".
class TDlgBotao
{
public:
  QChar IdentificadorIcone;
  QChar PosicaoDoIcone;
  QString TextoDoBotao;
  const TObjetoFront* Valor = nullptr;

  QString ToJson(bool SomenteLinhaDataSet = false) const;
  QString Json(TNomeMembro Nome) const;
};

// An answer given on the front end.
class TRespostaFront
{
public:
  QString Variavel;
  QChar Resposta;

  QString ToJson(bool SomenteLinhaDataSet = false) const;
};

using TListaBotoes = std::vector<std::unique_ptr<TDlgBotao>>;

// One dialog; status 412 warning, 413 abort, 208 confirmation.
class TDlgMensagem
{
public:
  QString TextoDeConfirmacao;
  int FFuncao = 0;
  QChar IdentificadorIcone; // "!" warning or abort, "?" confirmation
  int UsuarioAprovador = 0;
  TListaBotoes ListaDeBotoes;
  const TObjetoFront* InformacoesComplementares = nullptr;
  int StatusCode = 0;
  QString VarResposta; // the variable the answer of a confirmation comes back under

  // Appends the button and answers its position.
  int AddBotao(std::unique_ptr<TDlgBotao> NovoBotao);
  void LimparBotoes() { ListaDeBotoes.clear(); }
  // Empties the text and the buttons; function and approver -1, icon blank. Status, answer
  // variable and extra data stay.
  void Limpar();

  // The suite's marshaller: one member per field, in declaration order.
  QString ToJson(bool SomenteLinhaDataSet = false) const;
  // The platform serialiser: members named after the fields without the "F" prefix, first
  // letter in lower case ("textoDeConfirmacao", "funcao").
  QString ToJsonString() const;

private:
  QString Json(TNomeMembro Nome) const;
};

using TListaDlgMsg = std::vector<std::unique_ptr<TDlgMensagem>>;
using TListaRespFront = std::vector<std::unique_ptr<TRespostaFront>>;

class TDlgFrontend
{
public:
  TDlgFrontInterruptType Interrupcao = itSemInterrupcao;
  TListaDlgMsg ListaDlgMsg;
  bool ErroProcesso = false;
  TListaRespFront ListaRespFront;
  const TObjetoFront* InformacoesComplementares = nullptr;

  // A warning ("!", status 412) or an abort ("!", status 413) with one "Ok" button.
  void DialogoAviso(const QString& sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao, int iPfFuncao,
                    const TObjetoFront* oPfInformacoesComplementares = nullptr);
  void DialogoAbortar(const QString& sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao, int iPfFuncao,
                      const TObjetoFront* oPfInformacoesComplementares = nullptr);
  // A confirmation ("?", status 208) with the buttons "Sim" and "Não"; the answer comes back
  // under sPfVarResposta.
  void DialogoConfirmacao(const QString& sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao,
                          int iPfFuncao, const QString& sPfVarResposta);
  // Only while there is no interruption yet: takes the new one (ErroProcesso tells it is one).
  void AtualizarInterrupcao(TDlgFrontInterruptType NovaInterrupcao);
  bool SemInterrupcao() const { return Interrupcao == itSemInterrupcao; }
  bool InterrupcaoExit() const { return Interrupcao == itExit; }
  bool InterrupcaoAbort() const { return Interrupcao == itAbort; }

  int AddDlgMensagem(std::unique_ptr<TDlgMensagem> NovoDlgMsg);
  bool TemMensagem() const { return !ListaDlgMsg.empty(); }
  int TotalMsgs() const { return int(ListaDlgMsg.size()); }
  // The message of dialog iPfInd (from 0); throws std::out_of_range outside the list.
  QString BuscarMensagem(int iPfInd) const;
  void LimparListaDlgMsg() { ListaDlgMsg.clear(); }

  int AddRespostaFront(std::unique_ptr<TRespostaFront> NovaResposta);
  // The answer of the last entry of that variable (exact name); empty when none.
  QString BuscarResposta(const QString& Variavel) const;
  void LimparRespFront() { ListaRespFront.clear(); }
  // Ready for the next step: no interruption, no error, no dialogs; the answers stay.
  void Limpar();

  QString ToJson(bool SomenteLinhaDataSet = false) const;

private:
  void NovoAviso(const QString& sPfMensagem, int iPfUsuario, TDlgFrontInterruptType oPfInterrupcao, int iPfFuncao,
                 const TObjetoFront* oPfInformacoesComplementares, int iStatus);
};
