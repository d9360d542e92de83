#pragma once
// Payloads of the suite's web API used by the general module (written and read by the object
// marshaller: one key per field, named as the field) and the masking of what the SQL monitor
// traces of a request.

#include "db/Marshal.h"

#include <QString>
#include <QStringList>

#include <vector>

// The application log of the web API (the severity travels in the route).
class TRequestSisLog : public TObjetoJson
{
public:
  int Empresa = 0;
  int Revenda = 0;
  int Usuario = 0;
  int Processo = 0;
  int Operacao = 0;
  QString Descricao;

  QString ClassName() const override { return QStringLiteral("TRequestSisLog"); }
  void CamposJson(TCamposJson& c) override;
  QString ToJson();
};

// An incoming XML-batch invoice cancelled or deleted in the desktop.
class NotaFiscalModel : public TObjetoJson
{
public:
  int Empresa = 0;
  int Revenda = 0;
  int NumeroNotaFiscal = 0;
  QString SerieNotaFiscal;
  QString TipoTransacao;
  int Contador = 0;
  QString ChaveAcessoNfe;
  int UsuarioCancelamento = 0;

  QString ClassName() const override { return QStringLiteral("NotaFiscalModel"); }
  void CamposJson(TCamposJson& c) override;
  QString ToJson();
};

// The build of the web application; its first eight characters are the build date (yyyymmdd).
class TInfoAplicacaoTrovDMSWeb : public TObjetoJson
{
public:
  QString versaoBuildAplicacao;

  QString ClassName() const override { return QStringLiteral("TInfoAplicacaoTrovDMSWeb"); }
  void CamposJson(TCamposJson& c) override;
};

// One web menu of the user; menu holds the menu number as text, aplicacao the web application
// that serves it.
class TMenuUsuario : public TObjetoJson
{
public:
  QString menu;
  QString menuPai;
  QString desMenu;
  QString rota;
  QString aplicacao;

  QString ClassName() const override { return QStringLiteral("TMenuUsuario"); }
  void CamposJson(TCamposJson& c) override;
};

class TListaMenus : public TObjetoJson
{
public:
  std::vector<TMenuUsuario> Menus;

  QString ClassName() const override { return QStringLiteral("TListaMenus"); }
  void CamposJson(TCamposJson& c) override;
};

// The compact JSON text of an object written by the object marshaller.
QString TextoJsonObjeto(TObjetoJson& Objeto);

// Whether the address is an http or https address with a host (the only ones the program opens).
bool EnderecoWeb(const QString& sEndereco);
// A value placed in an address: every character outside the unreserved set percent-encoded.
QString ValorUrl(const QString& sValor);

// What a trace or a log may keep of a request's address, body or answer. First the secrets the
// program itself put in the request (lSegredos: a password, a token, the Base64 of a credential it
// encoded), each by its exact value wherever it comes back: as it is, JSON-escaped, percent-encoded,
// or inside the layers of escapes the masking reads (eight at most). Then the value of every name of
// one list of secret and personal names becomes "***" wherever the name comes with it, the name read
// as its form decodes it (keys of a JSON text, also of JSON carried in a string or quoted in other
// text, "name": value and 'name': value pairs of any text, cut or not, with escaped names and values
// that are objects or arrays, name = value, items of a query string or a form body with "+" and %XX
// decoded (also JSON encoded in one), of an address's fragment, header lines such as Authorization,
// XML elements (also escaped, or never closed) and attributes, the password of an address's user
// part); Bearer and Basic credentials, e-mail addresses and CPF/CNPJ-like numbers of any text are
// masked. A text that is one JSON value comes back compact.
QString MascaraSegredos(const QString& sTexto, const QStringList& lSegredos = {});
// What the SQL monitor keeps: MascaraSegredos, a long text cut with its length noted.
QString MascaraTraceWeb(const QString& sTexto, const QStringList& lSegredos = {});
