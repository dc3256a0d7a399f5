import { mount } from 'svelte';
import GameView from './GameView.svelte';
import { pageDeps } from './page-deps';
import { markStep } from '../startup-steps';

markStep('page script');

const app = document.getElementById('app');
if (app) mount(GameView, { target: app, props: { deps: pageDeps() } });
