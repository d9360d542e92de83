#pragma once
// The program's command line. Switches are written "/NAME=value": /USU user, /SEN password,
// /EMP company, /REV dealership, /MEN command number, /PRO the counter of the stored schedule
// to run unattended, /MARCA the brand whose logo the sign-in shows. The parameters are the
// program's arguments without the program itself.

#include <QString>
#include <QStringList>

// Text between the first and the second "=" of a parameter; empty without "=".
QString ValorSwitch(const QString& sParametro);
// Name of a switch: the upper-cased text before the first "=".
QString NomeSwitch(const QString& sParametro);

// The unattended-process switch: any parameter whose upper-cased text holds "/PRO" counts;
// its value is the text after the first "=" (the whole parameter without one). The last one wins.
QString ProcessoAutomatico(const QStringList& lParametros);

// The switches the main window reads when it is shown; a later switch overrides an earlier one.
struct TSwitchesLogin
{
  QString sUsuario; // upper-cased, from the trimmed parameter
  QString sSenha;   // upper-cased, from the trimmed parameter
  QString sEmpresa;
  QString sRevenda;
  QString sMenu;
};
TSwitchesLogin LeSwitchesLogin(const QStringList& lParametros);

// Value of /MARCA, upper-cased from the trimmed parameter; empty when absent.
QString MarcaLinhaComando(const QStringList& lParametros);
