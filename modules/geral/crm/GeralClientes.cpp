// Customer and salesperson lookups of the customer and CRM screens: another holder customer with
// the same e-mail or phone, a customer's name, the salesperson of a user.
#include "modules/geral/GeralServer.h"

#include "db/Conexao.h"

namespace {

// The holder customers other than the one being edited.
const QString sOutroTitular = QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE <> :CODCLI and "
                                             "(TIPO_DEPENDENTE = 'T' or TIPO_DEPENDENTE is null) and ");

} // namespace

// The home address is tried first and the work address only when that found no name. Each one is
// compared with both e-mail columns, so one customer's home address also matches another's work
// address. Of several matches the name of the lowest CLIENTE comes back; an empty text means no
// match was found.
QString TdmGeralServer::Procura_Email(const QString& email_casa, const QString& email_trabalho, int CodCli)
{
  const auto procura = [&](const QString& sEmail) {
    // A blank address must not reach the query, where it could match customers whose own address
    // is stored blank.
    if (sEmail.isEmpty())
      return QString();
    const TResultadoConsulta r = pPvConexao->Consulta(
        sOutroTitular + QStringLiteral("(E_MAIL_CASA = :EMAIL or E_MAIL_TRABALHO = :EMAIL) order by CLIENTE"),
        {{QStringLiteral("CODCLI"), CodCli}, {QStringLiteral("EMAIL"), sEmail}});
    return r.Texto(0, QStringLiteral("NOME"));
  };
  const QString sNome = procura(email_casa);
  return sNome.isEmpty() ? procura(email_trabalho) : sNome;
}

// The landline pair is tried first, then the mobile pair. Each is compared only with its own
// columns, so a mobile number that another customer has stored as a landline is not found.
QString TdmGeralServer::Procura_Telefones(const QString& ddd, const QString& telefone, const QString& dddcelular,
                                          const QString& celular, int CodCli)
{
  // A pair is searched only when both are filled; a text that is no number matches no one.
  const auto procura = [&](const QString& sDDD, const QString& sNumero, const char* sColDDD, const char* sColNumero) {
    if (sDDD.trimmed().isEmpty() || sNumero.trimmed().isEmpty())
      return QString();
    bool bOkDDD = false;
    bool bOkNumero = false;
    // The texts are compared as numbers: " 011 " becomes 11 and is searched, while "9999-1234"
    // does not convert and ends the search of this pair.
    const qint64 iDDD = sDDD.trimmed().toLongLong(&bOkDDD);
    const qint64 iNumero = sNumero.trimmed().toLongLong(&bOkNumero);
    if (!bOkDDD || !bOkNumero)
      return QString();
    // Only the column names, literals of the two calls below, are put into the text; the values go
    // as parameters. The shared prefix ends in "and ", so a condition must follow it.
    const TResultadoConsulta r = pPvConexao->Consulta(
        sOutroTitular + QStringLiteral("%1 = :DDD and %2 = :NUMERO order by CLIENTE")
                            .arg(QString::fromLatin1(sColDDD), QString::fromLatin1(sColNumero)),
        {{QStringLiteral("CODCLI"), CodCli}, {QStringLiteral("DDD"), iDDD}, {QStringLiteral("NUMERO"), iNumero}});
    return r.Texto(0, QStringLiteral("NOME"));
  };
  const QString sNome = procura(ddd, telefone, "DDD_TELEFONE", "TELEFONE");
  return sNome.isEmpty() ? procura(dddcelular, celular, "DDD_CELULAR", "CELULAR") : sNome;
}

QString TdmGeralServer::BuscaNomeCliente(int Cliente)
{
  const TResultadoConsulta r = pPvConexao->Consulta(
      QStringLiteral("select NOME from FAT_CLIENTE where CLIENTE = :CLIENTE"), {{QStringLiteral("CLIENTE"), Cliente}});
  return r.Texto(0, QStringLiteral("NOME"));
}

// Returns 0, with Departamento also 0, when the user has no salesperson in this company and
// dealership. With several, the lowest VENDEDOR decides both results.
int TdmGeralServer::BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int& Departamento)
{
  Departamento = 0;
  const TResultadoConsulta r = pPvConexao->Consulta(
      QStringLiteral("select VENDEDOR, DEPARTAMENTO from FAT_VENDEDOR where EMPRESA = :EMPRESA and REVENDA = "
                     ":REVENDA and USUARIO = :USUARIO order by VENDEDOR"),
      {{QStringLiteral("EMPRESA"), Empresa},
       {QStringLiteral("REVENDA"), Revenda},
       {QStringLiteral("USUARIO"), Usuario}});
  if (r.Vazio())
    return 0;
  Departamento = r.Inteiro(0, QStringLiteral("DEPARTAMENTO"));
  return r.Inteiro(0, QStringLiteral("VENDEDOR"));
}
