// The map page of a maps directory: its tiles over their ground, one
// layer per scale, and the next area drawn on them as a tilegrab command
// line.  Everything it shows comes from maps-page/data.js and the PNGs
// beside the page: it asks nothing of the network.
(function () {
  "use strict";

  var data = window.tilegrabData;
  var DEG = Math.PI / 180;

  // ---- Numbers as tilegrab reads them.

  function decimal(value, places) {
    var text = value.toFixed(places);
    return /^-0\.?0*$/.test(text) ? text.slice(1) : text;
  }

  // DD.MMmm: whole degrees, then the minutes to two decimals after the
  // point, rounded once in hundredths of a minute so that 59.995' carries.
  function degreesMinutes(value) {
    var hundredths = Math.round(Math.abs(value) * 6000);
    var degrees = Math.floor(hundredths / 6000);
    var rest = String(hundredths % 6000);
    while (rest.length < 4) rest = "0" + rest;
    var sign = value < 0 && hundredths > 0 ? "-" : "";
    return sign + degrees + "." + rest;
  }

  var NOTATIONS = {
    Dd: { text: function (v) { return decimal(v, 6); } },
    DM: { text: degreesMinutes }
  };

  function bothNotations(lat, lon) {
    return decimal(lat, 6) + ", " + decimal(lon, 6) + "   DD.MMmm " +
        degreesMinutes(lat) + ", " + degreesMinutes(lon);
  }

  function shellWord(word) {
    return /^[A-Za-z0-9_.,:\/=+-]+$/.test(word) ? word :
        "'" + word.replace(/'/g, "'\\''") + "'";
  }

  // ---- The projection: north up, and every tile as its image looks.
  // The services' tiles are squares whose ground is so many degrees of
  // latitude high and 1/cos(latitude) as many degrees of longitude wide,
  // times an edition's own factor.  Mercator's latitudes give each of
  // them one shape wherever it lies; one stretch of the longitudes,
  // taken from the tiles themselves, makes that shape the image's.

  var LIMIT = 85;

  function mercator(lat) {
    var clamped = Math.max(-LIMIT, Math.min(LIMIT, lat));
    return Math.log(Math.tan(Math.PI / 4 + clamped * DEG / 2)) / DEG;
  }

  function fromMercator(y) {
    return (2 * Math.atan(Math.exp(y * DEG)) - Math.PI / 2) / DEG;
  }

  // The median of the stretches that make each tile as wide as its
  // image for its height: one odd tile does not bend the others.
  function tileStretch() {
    var stretches = data.tiles.map(function (t) {
      return (t.width / t.height) * (mercator(t.north) - mercator(t.south)) /
          (t.east - t.west);
    }).filter(function (k) { return isFinite(k) && k > 0; });
    if (stretches.length === 0) return 1;
    stretches.sort(function (a, b) { return a - b; });
    return stretches[Math.floor(stretches.length / 2)];
  }

  var stretch = tileStretch();
  var crs = L.extend({}, L.CRS.Simple, {
    projection: {
      project: function (ll) { return L.point(ll.lng * stretch, mercator(ll.lat)); },
      unproject: function (p) { return L.latLng(fromMercator(p.y), p.x / stretch); },
      bounds: L.bounds([-180 * stretch, mercator(-LIMIT)], [180 * stretch, mercator(LIMIT)])
    },
    transformation: new L.Transformation(1, 0, -1, 0),
    // The scale bar measures on the earth, not in degrees.
    R: 6371000,
    distance: L.CRS.Earth.distance
  });

  var map = L.map("map", {
    crs: crs, minZoom: 0, maxZoom: 22, zoomSnap: 0.25, zoomDelta: 0.5,
    attributionControl: false, doubleClickZoom: true
  });

  // ---- The tiles, one layer per scale; the finest lies on top.

  var scales = [];
  data.tiles.forEach(function (t) {
    if (scales.indexOf(t.scale) < 0) scales.push(t.scale);
  });
  scales.sort(function (a, b) { return b - a; });  // coarsest first

  var outlines = L.layerGroup();
  var marksPane = map.createPane("tg-marks");
  marksPane.style.zIndex = 390;
  var outlinePane = map.createPane("tg-outlines");
  outlinePane.style.zIndex = 380;
  outlinePane.style.pointerEvents = "none";

  var byScale = scales.map(function (scale, rank) {
    var pane = "tg-scale-" + rank;
    map.createPane(pane).style.zIndex = 200 + rank;
    return { scale: scale, pane: pane, group: L.layerGroup(), tiles: [] };
  });

  data.tiles.forEach(function (t) {
    var layer = byScale[scales.indexOf(t.scale)];
    t.bounds = L.latLngBounds([t.south, t.west], [t.north, t.east]);
    t.overlay = null;
    layer.tiles.push(t);
    if (t.problem) {
      var b = t.bounds;
      L.polygon([[b.getSouth(), b.getWest()], [b.getSouth(), b.getEast()],
                 [b.getNorth(), b.getEast()], [b.getNorth(), b.getWest()]],
                { pane: "tg-marks", color: "#e00000", weight: 2,
                  fillColor: "#e00000", fillOpacity: 0.12, interactive: false })
          .addTo(layer.group);
      L.polyline([[[b.getSouth(), b.getWest()], [b.getNorth(), b.getEast()]],
                  [[b.getNorth(), b.getWest()], [b.getSouth(), b.getEast()]]],
                 { pane: "tg-marks", color: "#e00000", weight: 2,
                   interactive: false })
          .addTo(layer.group);
    } else {
      L.rectangle(t.bounds, { pane: "tg-outlines", color: "#303030",
                              weight: 1, fill: false, interactive: false })
          .addTo(outlines);
    }
  });

  // An image is loaded only while its tile is in view (or near it) and
  // at least a few pixels wide: a large directory then costs what is on
  // the screen.
  var SMALLEST_SHOWN = 3;

  function onScreenWidth(t) {
    var a = map.latLngToContainerPoint([t.north, t.west]);
    var b = map.latLngToContainerPoint([t.south, t.east]);
    return Math.abs(b.x - a.x);
  }

  // Where a tile shows smaller than its reduced copy is large, with a
  // margin for sharpness, the copy stands in for the PNG.
  function imageFor(t, width) {
    return t.reduced && width < 1.5 * t.width / data.reduction ? t.reduced : t.name;
  }

  function refresh() {
    var near = map.getBounds().pad(0.5);
    byScale.forEach(function (layer) {
      var shown = map.hasLayer(layer.group);
      layer.tiles.forEach(function (t) {
        if (t.problem) return;
        var width = onScreenWidth(t);
        var wanted = shown && near.intersects(t.bounds) && width >= SMALLEST_SHOWN;
        var image = wanted ? imageFor(t, width) : null;
        if (t.overlay && t.image !== image) {
          layer.group.removeLayer(t.overlay);
          t.overlay = null;
        }
        if (image && !t.overlay) {
          t.image = image;
          t.overlay = L.imageOverlay(encodeURI(image), t.bounds,
                                     { pane: layer.pane, interactive: false });
          t.overlay.addTo(layer.group);
        }
      });
    });
  }

  // ---- The area the run asked for.

  var asked = L.layerGroup();
  var askedStyle = { color: "#c800c8", weight: 3, fill: false };
  if (data.borders) {
    var d = data.borders;
    L.rectangle([[d.south, d.west], [d.north, d.east]], askedStyle)
        .addTo(asked);
  }
  if (data.track.length > 0) L.polyline(data.track, askedStyle).addTo(asked);
  data.polygons.forEach(function (ring) {
    L.polygon(ring, { color: "#0050ff", weight: 3, fillOpacity: 0.08 })
        .addTo(asked);
  });

  // ---- The view and the controls.

  function extent() {
    var bounds = null;
    function add(b) { bounds = bounds ? bounds.extend(b) : L.latLngBounds(b, b); }
    data.tiles.forEach(function (t) { add(t.bounds.getSouthWest()); add(t.bounds.getNorthEast()); });
    asked.eachLayer(function (l) { var b = l.getBounds(); add(b.getSouthWest()); add(b.getNorthEast()); });
    return bounds || L.latLngBounds([-60, -180], [75, 180]);
  }

  var overlays = {};
  byScale.slice().reverse().forEach(function (layer) {
    layer.group.addTo(map);
    overlays["1:" + layer.scale + " (" + layer.tiles.length +
             (layer.tiles.length === 1 ? " tile)" : " tiles)")] = layer.group;
  });
  outlines.addTo(map);
  overlays["Tile outlines"] = outlines;
  if (asked.getLayers().length > 0) {
    asked.addTo(map);
    overlays["Area asked for"] = asked;
  }
  L.control.layers(null, overlays, { collapsed: false }).addTo(map);
  L.control.scale({ imperial: false, maxWidth: 160 }).addTo(map);

  var Position = L.Control.extend({
    options: { position: "bottomleft" },
    onAdd: function () {
      this._div = L.DomUtil.create("div", "tg-position");
      this._div.id = "position";
      this._div.textContent = "move the pointer over the map";
      return this._div;
    },
    show: function (ll) { this._div.textContent = bothNotations(ll.lat, ll.lng); }
  });
  var position = new Position().addTo(map);
  map.on("mousemove", function (e) { position.show(e.latlng); });

  // ---- A click on a tile: what the directory says of it.

  function escapeHtml(text) {
    return String(text).replace(/[&<>"]/g, function (c) {
      return { "&": "&amp;", "<": "&lt;", ">": "&gt;", "\"": "&quot;" }[c];
    });
  }

  function tileAt(ll) {
    for (var i = byScale.length - 1; i >= 0; --i) {
      if (!map.hasLayer(byScale[i].group)) continue;
      var tiles = byScale[i].tiles;
      for (var k = 0; k < tiles.length; ++k)
        if (tiles[k].bounds.contains(ll)) return tiles[k];
    }
    return null;
  }

  function describe(t) {
    var rows = [
      ["name", escapeHtml(t.name)],
      ["scale", "1:" + t.scale],
      ["size", t.width + " \u00d7 " + t.height + " pixels"],
      ["centre", escapeHtml(bothNotations(t.lat, t.lon))],
      ["index line", "<code>" + escapeHtml(t.line) + "</code>"]
    ];
    var html = "<div class=\"tg-popup\"><table>" + rows.map(function (r) {
      return "<tr><th>" + r[0] + "</th><td>" + r[1] + "</td></tr>";
    }).join("") + "</table>";
    if (t.problem) html += "<p class=\"tg-problem\">" + escapeHtml(t.problem) + "</p>";
    return html + "</div>";
  }

  map.on("click", function (e) {
    // The click that ends a drawn rectangle shows no tile.
    if (drawing || justDrawn) return;
    var t = tileAt(e.latlng);
    if (t) L.popup({ maxWidth: 420 }).setLatLng(e.latlng).setContent(describe(t)).openOn(map);
  });

  // ---- Drawing the next area.

  var drawing = null;  // "rectangle", "polygon" or null
  var justDrawn = false;
  var shape = null;    // the drawn layer
  var drawn = null;    // { kind, points: [[lat, lon], ...] }
  var panel = document.getElementById("draw-panel");
  var notation = document.getElementById("notation");
  var scaleChoice = document.getElementById("scale");
  var command = document.getElementById("command");
  var saveLink = document.getElementById("save-geojson");
  var note = document.getElementById("draw-note");

  data.scales.forEach(function (s) {
    var option = document.createElement("option");
    option.value = String(s);
    option.textContent = String(s);
    scaleChoice.appendChild(option);
  });
  // The offered scale nearest to the finest the directory holds.
  (function () {
    var finest = scales.length > 0 ? scales[scales.length - 1] : 300000;
    var best = data.scales[0];
    data.scales.forEach(function (s) {
      if (Math.abs(s - finest) < Math.abs(best - finest)) best = s;
    });
    scaleChoice.value = String(best);
  })();

  // The points rounded as the command line and the file show them.
  function rounded(points, places) {
    var f = Math.pow(10, places);
    return points.map(function (p) {
      return [Math.round(p[0] * f) / f, Math.round(p[1] * f) / f];
    });
  }

  function geojson(points) {
    var ring = rounded(points, 6).map(function (p) { return [p[1], p[0]]; });
    // Counter-clockwise, as GeoJSON has an outer ring.
    var area = 0;
    for (var i = 0; i < ring.length; ++i) {
      var a = ring[i], b = ring[(i + 1) % ring.length];
      area += a[0] * b[1] - b[0] * a[1];
    }
    if (area < 0) ring.reverse();
    ring.push(ring[0]);
    return JSON.stringify({
      type: "FeatureCollection",
      features: [{ type: "Feature", properties: { name: "drawn on the map page" },
                   geometry: { type: "Polygon", coordinates: [ring] } }]
    }) + "\n";
  }

  function update() {
    if (!drawn) return;
    var tail = ["-sc", scaleChoice.value, "-md", data.mapsDir, "-p"];
    var words;
    if (drawn.kind === "rectangle") {
      var text = NOTATIONS[notation.value].text;
      var p = drawn.points;
      var south = Math.min(p[0][0], p[1][0]), north = Math.max(p[0][0], p[1][0]);
      var west = Math.min(p[0][1], p[1][1]), east = Math.max(p[0][1], p[1][1]);
      words = ["tilegrab", "-f", notation.value, "-sla", text(south), "-slo", text(west),
               "-ela", text(north), "-elo", text(east)].concat(tail);
      saveLink.hidden = true;
      notation.disabled = false;
      note.textContent = "";
    } else {
      words = ["tilegrab", "--polygon", "area.geojson"].concat(tail);
      saveLink.href = "data:application/geo+json;charset=utf-8," +
          encodeURIComponent(geojson(drawn.points));
      saveLink.hidden = false;
      notation.disabled = true;
      note.textContent = "save area.geojson where you run the command";
    }
    command.value = words.map(shellWord).join(" ");
    panel.hidden = false;
  }

  function clearShape() {
    if (shape) map.removeLayer(shape);
    shape = null;
    drawn = null;
    panel.hidden = true;
  }

  var drawStyle = { color: "#ff7800", weight: 2, fillOpacity: 0.15, interactive: false };
  var rectStart = null;
  var polygonPoints = [];

  function stopDrawing() {
    drawing = null;
    rectStart = null;
    map.dragging.enable();
    map.doubleClickZoom.enable();
    L.DomUtil.removeClass(map.getContainer(), "leaflet-crosshair");
    L.DomUtil.removeClass(document.body, "tg-drawing");
    tools.mark();
  }

  function start(kind) {
    if (drawing === "polygon" && kind === "polygon") {
      finishPolygon();
      return;
    }
    clearShape();
    drawing = kind;
    polygonPoints = [];
    map.dragging.disable();
    map.doubleClickZoom.disable();
    L.DomUtil.addClass(map.getContainer(), "leaflet-crosshair");
    // A drag across the map selects no text of the controls.
    L.DomUtil.addClass(document.body, "tg-drawing");
    tools.mark();
  }

  function finishPolygon() {
    if (polygonPoints.length < 3) {
      clearShape();
    } else {
      drawn = { kind: "polygon", points: polygonPoints.slice() };
      update();
    }
    stopDrawing();
  }

  map.on("mousedown", function (e) {
    if (drawing !== "rectangle") return;
    rectStart = e.latlng;
    if (shape) map.removeLayer(shape);
    shape = L.rectangle(L.latLngBounds(rectStart, rectStart), drawStyle).addTo(map);
  });
  map.on("mousemove", function (e) {
    if (drawing === "rectangle" && rectStart)
      shape.setBounds(L.latLngBounds(rectStart, e.latlng));
  });
  map.on("mouseup", function (e) {
    if (drawing !== "rectangle" || !rectStart) return;
    var a = rectStart, b = e.latlng;
    shape.setBounds(L.latLngBounds(a, b));
    if (a.lat !== b.lat && a.lng !== b.lng) {
      drawn = { kind: "rectangle", points: [[a.lat, a.lng], [b.lat, b.lng]] };
      update();
    } else {
      clearShape();
    }
    stopDrawing();
    justDrawn = true;
    setTimeout(function () { justDrawn = false; }, 0);
  });
  map.on("click", function (e) {
    if (drawing !== "polygon") return;
    polygonPoints.push([e.latlng.lat, e.latlng.lng]);
    if (shape) map.removeLayer(shape);
    shape = (polygonPoints.length < 3 ? L.polyline(polygonPoints, drawStyle)
                                      : L.polygon(polygonPoints, drawStyle)).addTo(map);
  });

  var Tools = L.Control.extend({
    options: { position: "topleft" },
    onAdd: function () {
      var div = L.DomUtil.create("div", "leaflet-bar tg-tools");
      var self = this;
      function button(id, title, action) {
        var a = L.DomUtil.create("a", "", div);
        a.id = id;
        a.href = "#";
        a.setAttribute("role", "button");
        a.title = title;
        L.DomEvent.disableClickPropagation(a);
        L.DomEvent.on(a, "click", function (ev) { L.DomEvent.preventDefault(ev); action(); });
        return a;
      }
      this.rectangle = button("draw-rectangle", "drag a rectangle on the map",
                              function () { start("rectangle"); });
      this.polygon = button("draw-polygon", "click the corners, then click here again",
                            function () { start("polygon"); });
      button("draw-clear", "take the drawn area away", function () {
        clearShape();
        if (drawing) stopDrawing();
      }).textContent = "Clear";
      self.mark();
      return div;
    },
    mark: function () {
      if (!this.rectangle) return;
      this.rectangle.textContent = "Draw a rectangle";
      this.polygon.textContent = drawing === "polygon" ? "Finish the polygon" : "Draw a polygon";
      L.DomUtil[drawing === "rectangle" ? "addClass" : "removeClass"](this.rectangle, "active");
      L.DomUtil[drawing === "polygon" ? "addClass" : "removeClass"](this.polygon, "active");
    }
  });
  var tools = new Tools().addTo(map);

  notation.addEventListener("change", update);
  scaleChoice.addEventListener("change", update);
  document.getElementById("copy-command").addEventListener("click", function () {
    command.select();
    document.execCommand("copy");
  });
  L.DomEvent.disableClickPropagation(panel);
  L.DomEvent.disableScrollPropagation(panel);

  map.on("moveend zoomend overlayadd overlayremove", refresh);
  map.fitBounds(extent(), { padding: [20, 20] });
  refresh();

  // What the page shows, for those who check it: the images placed, on
  // the screen, and the area drawn.
  window.tilegrabPage = {
    map: map,
    placed: function () {
      var out = [];
      data.tiles.forEach(function (t) {
        if (!t.overlay) return;
        var img = t.overlay.getElement();
        var r = img.getBoundingClientRect();
        var m = map.getContainer().getBoundingClientRect();
        out.push({ name: t.name, image: t.image, left: r.left - m.left, top: r.top - m.top,
                   right: r.right - m.left, bottom: r.bottom - m.top,
                   loaded: img.complete && img.naturalWidth > 0,
                   naturalWidth: img.naturalWidth, naturalHeight: img.naturalHeight });
      });
      return out;
    },
    drawn: function () { return drawn; }
  };
})();
