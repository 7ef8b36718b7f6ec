// The page around the production: fetches data/ into the program's file system, starts
// grobulant, and says when the run has ended and how. Two more ways of running, the page's
// grobulant-render: index.html?frames=4.6,12.6 draws those demo times offline and shows the
// pictures in the page; index.html?bench=0.25 prints the benchmark table of every timeline
// window (frames a quarter pattern apart) on the console.
'use strict';
(function() {
  var status = document.getElementById('status');
  var query = new URLSearchParams(location.search);
  var frames = query.get('frames');
  var bench = query.get('bench');
  var program = frames || bench ? 'grobulant-render' : 'grobulant';
  var args = frames ? ['--frames', frames, '--out', '/out'] : bench ? ['--bench', '--step', bench] : [];
  // Everything the program prints, for whoever looks at the page (and for its tests), each
  // line with the moment it came on the page's clock and, once sound plays, the position the
  // audio context's own output timestamp says is being heard then.
  var log = window.grobulantLog = [];
  function record(text) {
    var line = {text: text, at: performance.now()};
    var page = window.Module && Module.grobulant, sound = page && page.sound;
    if (sound && sound.playing && page.audio.getOutputTimestamp) {
      var stamp = page.audio.getOutputTimestamp();
      var heard = stamp.contextTime + (line.at - stamp.performanceTime) / 1000;
      line.heardMs = sound.startMs + Math.max(0, heard - sound.startContext) * 1000;
    }
    log.push(line);
  }
  function say(text) { status.textContent = text; }

  // Every file data/files.txt names, written to /data. One the server does not have is left
  // out: the production then names what it misses, as it would on a desktop.
  async function fetchData() {
    var list = await fetch('data/files.txt');
    if (!list.ok) throw new Error('data/files.txt: ' + list.status + ' ' + list.statusText);
    var names = (await list.text()).split('\n').filter(function(name) { return name; });
    Module.FS.mkdir('/data');
    var done = 0;
    await Promise.all(names.map(async function(name) {
      var response = await fetch('data/' + encodeURIComponent(name));
      if (response.ok)
        Module.FS.writeFile('/data/' + name, new Uint8Array(await response.arrayBuffer()));
      else
        console.warn('data/' + name + ': ' + response.status + ' ' + response.statusText);
      say('Fetching the data: ' + (++done) + ' of ' + names.length + ' files');
    }));
  }

  // The pictures grobulant-render wrote, shown in the page and kept by name as PNG data URLs.
  function showFrames() {
    var pictures = window.grobulantFrames = {};
    var out = document.createElement('div');
    out.id = 'frames';
    Module.FS.readdir('/out').filter(function(name) { return /\.png$/.test(name); }).sort()
      .forEach(function(name) {
        var bytes = Module.FS.readFile('/out/' + name);
        var text = '';
        for (var i = 0; i < bytes.length; i += 32768)
          text += String.fromCharCode.apply(null, bytes.subarray(i, i + 32768));
        var image = document.createElement('img');
        image.src = pictures[name] = 'data:image/png;base64,' + btoa(text);
        image.title = name;
        out.appendChild(image);
      });
    document.querySelector('main').appendChild(out);
  }

  // The run's end, once, whichever way it came: main's return or an exit().
  function ended(code) {
    if (window.grobulantExit !== undefined) return;
    window.grobulantExit = code;
    if (frames && code === 0) showFrames();
    say(code === 0 ? 'The production has ended.'
                   : 'The production has ended with status ' + code + '.');
    if (Module.grobulant && Module.grobulant.stage)
      Module.grobulant.stage.querySelectorAll('canvas').forEach(function(c) { c.remove(); });
  }

  // main, called here rather than by the runtime: its promise gives its return value even
  // when it has slept (every frame does) and resumed since.
  function startMain() {
    var all = [program].concat(args);
    var argv = Module._malloc(4 * (all.length + 1));
    all.forEach(function(arg, i) {
      var size = Module.lengthBytesUTF8(arg) + 1;
      var text = Module._malloc(size);
      Module.stringToUTF8(arg, text, size);
      Module.HEAP32[(argv >> 2) + i] = text;
    });
    Module.HEAP32[(argv >> 2) + all.length] = 0;
    function stopped(error) {
      // An exit() on the way (the runtime stays alive while main can resume, so onExit is
      // not called then); anything else is a crash.
      if (error && error.name === 'ExitStatus') return ended(error.status);
      console.error(error);
      window.grobulantExit = 'crash';
      say('The production stopped: ' + error);
    }
    try {
      Promise.resolve(Module.ccall('main', 'number', ['number', 'number'], [all.length, argv],
                                   {async: true})).then(ended, stopped);
    } catch (error) {
      stopped(error);
    }
  }

  window.Module = {
    print: function(text) { record(text); console.log(text); },
    printErr: function(text) { record(text); console.error(text); },
    preRun: [function() {
      // Variables the program reads, set by whoever drives the page (GROBULANT_DEBUG_CLOCK).
      Object.assign(Module.ENV, window.grobulantEnvironment || {});
      Module.addRunDependency('data');
      fetchData().then(function() {
        say(frames ? 'Drawing demo times ' + frames : '');
        Module.removeRunDependency('data');
      }, function(error) {
        say('The data could not be fetched: ' + error.message);
        console.error(error);
      });
    }],
    onRuntimeInitialized: startMain,
    onExit: ended,
    onAbort: function(what) {
      window.grobulantExit = 'abort';
      say('The production stopped: ' + what);
    },
  };
  var script = document.createElement('script');
  script.src = program + '.js';
  script.onerror = function() { say(program + '.js could not be loaded'); };
  document.body.appendChild(script);
})();
