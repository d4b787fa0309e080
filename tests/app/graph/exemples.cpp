/*
 * Builds the fixed records that the graph suites store, turn into statements, read back and
 * compare as JSON. The records point to one another by id: the quote to client c1 and work package
 * w1, the components to m1, e1 and t1, the plan's measurement to line l1. A quote takes its frozen
 * copies from the client and work package builders and its broken-down price from the pricing
 * chain, so a change in those reaches it too. Each call returns a new record, which a test may
 * alter without touching the others.
 */
#include "tests/app/graph/exemples.hpp"

#include "app/core/defauts.hpp"
#include "app/pricing/chaine.hpp"

namespace merovak::test {

Parametres parametresExemple() {
  Parametres p;
  p.nom_entreprise = "Durand BTP";
  p.siret = "123";
  p.region = Region::Bretagne;
  p.taux_horaire_moyen = 42.5;
  // An explicit zero, which has to come back as zero when the record is read from the graph.
  p.frais_chantier_pct_defaut = 0;
  p.iban = "FR76";
  p.mistral_model = "m";
  return p;
}

Client clientExemple(std::string id) {
  Client c;
  c.id = std::move(id);
  c.nom = "Mme Martin";
  c.type_client = TypeClient::syndic;
  c.region = Region::ProvenceAlpesCoteDAzur;
  c.telephone = "06";
  c.email = "m@x.fr";
  c.adresse = "1 rue";
  c.notes = "VIP";
  c.cree_le = 1700000000000;
  return c;
}

// Suites that need several materials pass other ids and then change the name and tags on their
// copy.
Materiau materiauExemple(std::string id) {
  Materiau m;
  m.id = std::move(id);
  m.ref = "REF-1";
  m.nom = "Plaque BA13";
  m.description = "plâtre";
  m.unite = "m2";
  m.prix_achat_ht = 3.1;
  // Zero, not absent: the mapping suite checks that this 0 is written and that a reset field
  // writes nothing.
  m.frais_transport_pct = 0;
  m.pertes_pct = 5;
  m.fournisseur = "Point P";
  m.tva = 20;
  // Order is part of the value, since JSON arrays compare element by element.
  m.tags = std::vector<std::string>{"cloison", "plâtre"};
  m.cree_le = 5;
  return m;
}

Engin enginExemple(std::string id) {
  Engin e;
  e.id = std::move(id);
  e.nom = "Mini-pelle";
  e.propriete = Propriete::location;
  // The mapping suite switches this family to check which statements on distance and access are
  // left out.
  e.famille = FamilleEngin::engin_chantier;
  e.mode_facturation = ModeFacturation::heure;
  e.unite = "h";
  e.cout_unitaire_ht = 45;
  e.amortissement_mensuel_ht = 800;
  e.jours_ouvrables_mois = 21;
  e.rotations_jour_reference = 2.5;
  e.fournisseur_label = "Loxam";
  e.tags = std::vector<std::string>{"terrassement"};
  e.cree_le = 6;
  return e;
}

MaterielReutilisable outilExemple(std::string id) {
  MaterielReutilisable t;
  t.id = std::move(id);
  t.nom = "Perforateur";
  t.cout_achat_ht = 300;
  t.duree_vie_annees = 3;
  t.nombre_utilisations = 200;
  t.fournisseur = "Bosch";
  t.cree_le = 7;
  return t;
}

// The position of a component matters: the labour at index 1 gives its node the suffix 1, and the
// frozen copy in the quote keeps the first two.
Ouvrage ouvrageExemple(std::string id) {
  Ouvrage o;
  o.id = std::move(id);
  o.code = "CL-01";
  o.nom = "Cloison";
  o.description = "72/48";
  o.unite = "m2";
  // Mixes set, absent and zero values, so that a zero margin cannot be confused with one left out.
  o.pricing = ParametresMarge{15, std::nullopt, 0, std::nullopt};
  o.tva = 10;
  o.tags = std::vector<std::string>{"second œuvre"};
  o.cree_le = 8;
  Composant mat;
  mat.type = TypeComposant::materiau;
  mat.nom = "Plaque BA13";  // the catalogue item's name, read back from its label
  mat.ref_id = "m1";
  mat.quantite = 2.1;
  mat.unite = "m2";
  // An explicit 0 although material m1 itself has losses of 5; reading it as absent would change
  // the record.
  mat.pertes_pct_override = 0;
  Composant mo;
  mo.type = TypeComposant::main_oeuvre;
  mo.nom = "Plaquiste";
  mo.quantite = 0.5;
  mo.unite = "h";
  mo.effectif_travailleurs = 2;
  Composant engin;
  engin.type = TypeComposant::engin;
  engin.nom = "Mini-pelle";
  engin.engin_id = "e1";
  engin.quantite = 1;
  engin.conditions_engin = ConditionsEngin{12.5, Accessibilite::difficile, std::nullopt};
  Composant outil;
  outil.type = TypeComposant::materiel;
  outil.nom = "Perforateur";
  outil.materiel_reutilisable_id = "t1";
  outil.materiel_role = RoleMateriel::outil;
  outil.mode_calcul_materiel = ModeCalculMateriel::cout_par_utilisation;
  // Has no link to a catalogue item, so its name can only come from its own label.
  Composant libre;
  libre.type = TypeComposant::materiel;
  libre.nom = "Échafaudage";
  libre.materiel_role = RoleMateriel::location;
  libre.prix_unitaire_override = 30;
  libre.marge_materiel_pct = 10;
  o.composants = {mat, mo, engin, outil, libre};
  return o;
}

Devis devisExemple(std::string id) {
  Devis d;
  d.id = std::move(id);
  d.numero = "DEV-2026-0001";
  d.nom_chantier = "Rénovation cuisine";
  d.description_initiale = "cuisine";
  d.client_id = "c1";
  // The reader rebuilds snapshot ids from the quote, here snap:q1, so the example must use the
  // same form. The different name shows whether the frozen copy or the live client was read.
  Client snap = clientExemple("snap:" + d.id);
  snap.nom = "Mme Martin (copie)";
  d.client_snapshot = snap;
  d.statut = StatutDevis::accepte;
  d.cree_le = 10;
  d.modifie_le = 11;
  d.date_envoi = 12;
  d.validite_jours = 45;
  d.remise_globale_pct = 2.5;
  d.tva_pct = 10;
  d.notes = "n";
  d.region = Region::IleDeFrance;
  d.type_client = TypeClient::particulier;
  d.saison = Saison::ete;
  d.conditions_chantier = ConditionsChantier{Accessibilite::moyenne, 3};
  d.prix_facture_ht = 1000;
  d.categories_devis = std::vector<CategorieDevis>{{"k1", "Plâtrerie", "#fff"}};
  d.pricing = ParametresMarge{std::nullopt, 5, std::nullopt, std::nullopt};
  // The same number in two annexes, with different verdicts: identity is (accat, numero).
  d.conformite_points = std::vector<PointConformite>{
      {"ACCAT1", "2.2", "Largeur ≥ 1,20 m", "Article 2", TypePointConformite::Article, EvaluationConformite::NON,
       std::string("l1"), 4.5},
      {"ACCAT5", "2.2", "Largeur ≥ 1,20 m", "Article 2", TypePointConformite::Article,
       EvaluationConformite::a_verifier, std::nullopt, 3}};

  LigneDevis l1;
  l1.id = "l1";
  l1.designation = "Cloison";
  l1.unite = "m2";
  l1.quantite = 12;
  l1.prix_unitaire_ht = 55.55;
  l1.tva = 10;
  l1.ordre = 1;
  l1.ouvrage_id = "w1";
  Ouvrage snapOuv = ouvrageExemple("snap-ouv:" + d.id + ":l1");
  // Cuts the five components down to the material and the labour.
  snapOuv.composants.resize(2);
  l1.ouvrage_snapshot = snapOuv;
  l1.pricing_override = ParametresMarge{10, std::nullopt, std::nullopt, 10};
  // Buckets 20 / 0 / 5 and 3 of sub-contracting through the chain, as the editor prices the line: the
  // default settings under the quote's F.op of 5, then the line's override above.
  l1.prix_decompose = pricing::prixDecomposeDepuisPostes(
      20, 0, 5, *l1.pricing_override, pricing::parametresEffectifs(parametresParDefaut(), d.pricing), 3);
  Composant mo;
  mo.type = TypeComposant::main_oeuvre;
  mo.nom = "Poseur";
  mo.quantite = 1.5;
  mo.unite = "h";
  l1.manuel_recette = std::vector<Composant>{mo};
  l1.quantite_pilotee_par_plan = false;
  l1.heures_unitaires = 0.75;
  l1.type_ligne = TypeLigne::prestation;
  l1.mode_ordonnancement = ModeOrdonnancement::sequential;
  l1.numero = "1.1";

  LigneDevis l0;
  l0.id = "l0";
  l0.designation = "Démolition";
  l0.ordre = 0;
  l0.manuel_ds = DebourseSecManuel{1, 2, 3, std::nullopt};
  l0.ds_saisie_directe = true;
  l0.est_ligne_regroupement = true;
  // The child comes before its parent in the list, so the link must not depend on the parent being
  // read first.
  l0.ligne_parent_id = "l1";
  l0.notes = "à voir";
  l0.categorie_id = "k1";
  // Listed by ordre, 0 then 1, the order in which the lines are read back.
  d.lignes = {l0, l1};

  d.zones_chantier = std::vector<ZoneChantier>{{"z1", "Cuisine", "rdc", std::nullopt, 0}};
  LotTravaux a;
  a.id = "b1";
  a.nom = "Démolition";
  a.ligne_ids = {"l0"};
  a.zone_id = "z1";
  a.mode = ModeOrdonnancement::sequential;
  a.ligne_ids_ordre = std::vector<std::string>{"l0"};
  a.ordre = 0;
  LotTravaux b;
  b.id = "b2";
  b.nom = "Cloisons";
  b.ligne_ids = {"l1"};
  b.ordre = 1;
  b.mode = ModeOrdonnancement::parallel;
  // b1 is in both lists, so a reader that filled only one of them would fail the comparison.
  b.apres_lot_ids = std::vector<std::string>{"b1"};
  b.parallele_avec_lot_ids = std::vector<std::string>{"b1"};
  d.lots_travaux = std::vector<LotTravaux>{a, b};
  return d;
}

// Only the quote id varies; the plan id is p1 in each call.
Plan planExemple(std::string devisId) {
  Plan p;
  p.id = "p1";
  p.projet_id = std::move(devisId);
  p.file_name = "rdc.pdf";
  p.page_count = 2;
  p.blob_key = "";
  p.cree_le = 1;
  p.modifie_le = 2;
  PagePlan page;
  page.index = 1;
  page.scale_pixels = 100;
  page.scale_real = 2.5;
  page.scale_unit = UniteCalibration::cm;
  page.calibrated = true;
  MesurePlan m;
  // The space forces the id through IRI encoding and back.
  m.id = "mes 1";
  m.kind = TypeMesure::area;
  m.quantity = 12.5;
  m.unit = UniteMesure::m2;
  m.label = "Salon";
  m.geometry_json = "[1,2]";
  m.feeds_ligne_id = "l1";
  page.measurements = {m};
  PagePlan page0;
  page0.index = 0;
  // Each page sits at the position given by its index, so pages[1] is the one with the
  // measurement. The first keeps its default fields apart from the index.
  p.pages = {page0, page};
  return p;
}

}  // namespace merovak::test
