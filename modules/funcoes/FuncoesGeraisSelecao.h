#pragma once
// The record selection of the general-functions module's client half (TdmFuncoesGerais,
// FuncoesGerais.h), its SQL text and key helpers and its small dialogs.

#include "modules/funcoes/FuncoesGeraisParte.h"
#include "modules/funcoes/TextoSQL.h"

#include "ui/DialogosFuncoes.h"

#include <functional>

class TfrmBuscaUmRegistro;

class TFuncoesGeraisSelecao : public virtual TParteFuncoes
{
public:
  // State read by the record selection.
  bool FApenasConfirmaMultiSelecaoRegistros = false;
  QString FTextoJanela;

  // SQL text and key helpers.
  QString DateTimeToSQLDateTime(const QDateTime& ADateTime, TDateOpc AOpc) const;
  QString SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa, const QString& PCampoRevenda,
                            int Opcao, const QString& Separador) const
  {
    return ::SQLEmpresaRevenda(PListaEmpresas, PCampoEmpresa, PCampoRevenda, Opcao, Separador);
  }
  QString SQLChaveComposta(const QString& PLista, const QString& PCampos, const QString& SeparadorCampos,
                           const QString& SeparadorRegistros, const QString& PFormato) const
  {
    return pPvServidor->SQLChaveComposta(PLista, PCampos, SeparadorCampos, SeparadorRegistros, PFormato);
  }
  QStringList SeparaCamposChave(const QString& XStr, const QString& SeparadorRegistros, bool aspasSimples,
                                const QString& SeparadorCampos) const
  {
    return ::SeparaCamposChave(XStr, SeparadorRegistros, aspasSimples, SeparadorCampos);
  }
  QString AgrupaCamposChave(const QStringList& XStrs, const QString& separadorRegistros, bool entreAspas,
                            const QString& separadorCampos) const
  {
    return ::AgrupaCamposChave(XStrs, separadorRegistros, entreAspas, separadorCampos);
  }
  QByteArray ReplaceString(const QByteArray& Value, const QByteArray& Search, const QByteArray& Replace) const
  {
    return ::ReplaceString(Value, Search, Replace);
  }
  QDate StrParaData(const QString& pTexto) const { return ::StrParaData(pTexto); }

  // Record selection.
  // Offers the rows of SqlString in the record-search dialog and answers whether the user
  // confirmed. TituloJanela starting with "NOTMULT" asks for one row (captioned with the rest),
  // otherwise several may be ticked. CampoChave: the key columns separated by ";", named by
  // their titles; ListaTitulos: "Title|width;..." (fields beyond them take their own names).
  // SeleStList holds the keys ticked on entry and receives the chosen ones on OK (fields of a
  // key joined by "<|>"); with one key column the entry keys are the texts of the query field
  // at SeleIndex. A width that is no number throws std::invalid_argument, an unknown key column
  // and a failing query EDatabaseError (no dialog is shown then).
  bool SelecionaRegistros(const QString& SqlString, const QString& CampoChave, const QString& TituloJanela,
                          const QString& ListaTitulos, int SeleIndex, QStringList& SeleStList);
  bool SelecionaRegistros(const QString& SqlString, const QString& CampoChave, const QString& TituloJanela,
                          const QString& ListaTitulos, QStringList& SeleStList)
  {
    return SelecionaRegistros(SqlString, CampoChave, TituloJanela, ListaTitulos, 0, SeleStList);
  }
  // Called with the selection dialog just before it is shown modally (tests answer it).
  std::function<void(TfrmBuscaUmRegistro*)> AntesDeExibirSelecao;

  // Small dialogs and the confirmation mode of the record selection.
  // A prompt and a drop-down list; True on OK, with Selecao the chosen text.
  bool InputComboBox(const QString& ACaption, const QString& APrompt, const QStringList& Lista, QString& Selecao)
  {
    return ::InputComboBox(ACaption, APrompt, Lista, Selecao);
  }
  // The function rights of the comma-separated codes (code and description), read-only.
  void MostraGrigFuncoes(const QString& pfFuncoes, const QString& pfCaption)
  {
    ::MostraGrigFuncoes(*pPvConexao, pfFuncoes, pfCaption);
  }
  // The next SelecionaRegistros shows its rows all ticked, for confirmation only, under this
  // caption ("Confirme os dados" when empty).
  void ApenasConfirmaMultiSelecaoRegistros(const QString& ATextoJanela)
  {
    FApenasConfirmaMultiSelecaoRegistros = true;
    FTextoJanela = ATextoJanela;
  }
};
