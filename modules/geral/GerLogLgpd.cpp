/*
 * Gives the LGPD log's objects their JSON form. Each CamposJson hands its members to the
 * TCamposJson it receives, nested objects and lists included, so ToJson on the container covers
 * the whole tree: Filtro, then Capa and Item of each entry, then DadosEnviados inside Item. The
 * keys are literals separate from the member names, so renaming a member leaves the JSON as it
 * was, while editing a literal changes what is exchanged.
 */
#include "modules/geral/GerLogLgpd.h"

#include "modules/geral/GeralWeb.h"

void TGerLogLgpdDadosEnviadosModel::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("Nome"), Nome);
  c.Campo(QStringLiteral("Endereco"), Endereco);
  c.Campo(QStringLiteral("Cidade"), Cidade);
  c.Campo(QStringLiteral("Bairro"), Bairro);
  c.Campo(QStringLiteral("UF"), UF);
  c.Campo(QStringLiteral("Cep"), Cep);
  c.Campo(QStringLiteral("Telefone"), Telefone);
}

QString TGerLogLgpdDadosEnviadosModel::ToJson() { return TextoJsonObjeto(*this); }

void TGerLogLgpdCapaModel::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("Sequencia"), Sequencia);
  c.Campo(QStringLiteral("Empresa"), Empresa);
  c.Campo(QStringLiteral("Revenda"), Revenda);
  c.Campo(QStringLiteral("Usuario"), Usuario);
  c.Campo(QStringLiteral("DataEnvio"), DataEnvio);
  c.Campo(QStringLiteral("Cliente"), Cliente);
  c.Campo(QStringLiteral("Processo"), Processo);
}

void TGerLogInformacaoModel::CamposJson(TCamposJson& c)
{
  // Campo takes the vector through this adapter, a named local that has to live until the call
  // returns.
  TListaJsonDe<TGerLogLgpdDadosEnviadosModel> lista(DadosEnviados);
  c.Campo(QStringLiteral("DadosEnviados"), lista);
  c.Campo(QStringLiteral("Instituicao"), Instituicao);
  c.Campo(QStringLiteral("Cnpj"), Cnpj);
  c.Campo(QStringLiteral("TipoDeInformacao"), TipoDeInformacao);
}

void TGerLogLgpd::CamposJson(TCamposJson& c)
{
  c.Campo(QStringLiteral("Capa"), &Capa);
  c.Campo(QStringLiteral("Item"), &Item);
}

void TGerLogLgpdContainer::CamposJson(TCamposJson& c)
{
  TListaJsonDe<TGerLogLgpd> lista(Filtro);
  c.Campo(QStringLiteral("Filtro"), lista);
}

QString TGerLogLgpdContainer::ToJson() { return TextoJsonObjeto(*this); }
