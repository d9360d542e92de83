#pragma once
// Two small windows of the general-functions module, built at run time:
// - InputComboBox: a prompt and a drop-down list, the list counterpart of the input box;
// - MostraGrigFuncoes: a read-only list of function rights (code and description) of GER_FUNCAO.

#include <QString>
#include <QStringList>

class QDialog;
class TdmConexao;

// Shows the list with the item equal to Selecao chosen (none when no item is); on OK Selecao
// becomes the list's text and the answer is True; cancelled, Selecao stays and the answer is
// False.
bool InputComboBox(const QString& ACaption, const QString& APrompt, const QStringList& Lista, QString& Selecao);

// pfFuncoes: function codes separated by commas; only whole numbers are taken (anything else
// in the list is left out, so the list never changes the statement).
void MostraGrigFuncoes(TdmConexao& Conexao, const QString& pfFuncoes, const QString& pfCaption);
