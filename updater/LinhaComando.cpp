/*
 * Reads the program's parameters into switch values, walking the whole list so that the last match
 * stands. Sign-in and brand switches are matched by exact name, the schedule switch by
 * containment.
 */
#include "updater/LinhaComando.h"

#include "app/Texto.h"

QString ValorSwitch(const QString& sParametro) { return ExtraiCampo(sParametro, 2, u'='); }

QString NomeSwitch(const QString& sParametro) { return ExtraiCampo(sParametro.toUpper(), 1, u'='); }

QString ProcessoAutomatico(const QStringList& lParametros)
{
  QString sProcesso;
  // Without "=" indexOf gives -1, so mid starts at 0 and takes the whole parameter. "/PRO=12"
  // gives 12; any further "=" stays in the value, unlike in ValorSwitch.
  for (const QString& sParametro : lParametros)
    if (sParametro.toUpper().contains(QLatin1String("/PRO")))
      sProcesso = sParametro.mid(sParametro.indexOf(u'=') + 1);
  return sProcesso;
}

TSwitchesLogin LeSwitchesLogin(const QStringList& lParametros)
{
  // The field of an absent switch stays empty.
  TSwitchesLogin sw;
  for (const QString& sParametro : lParametros) {
    const QString sNome = NomeSwitch(sParametro);
    if (sNome == u"/USU")
      sw.sUsuario = ValorSwitch(sParametro.trimmed()).toUpper();
    else if (sNome == u"/SEN")
      sw.sSenha = ValorSwitch(sParametro.trimmed()).toUpper();
    else if (sNome == u"/EMP")
      sw.sEmpresa = ValorSwitch(sParametro);
    else if (sNome == u"/REV")
      sw.sRevenda = ValorSwitch(sParametro);
    else if (sNome == u"/MEN")
      sw.sMenu = ValorSwitch(sParametro);
  }
  return sw;
}

QString MarcaLinhaComando(const QStringList& lParametros)
{
  QString sMarca;
  for (const QString& sParametro : lParametros)
    if (NomeSwitch(sParametro) == u"/MARCA")
      sMarca = ValorSwitch(sParametro.trimmed()).toUpper();
  return sMarca;
}
